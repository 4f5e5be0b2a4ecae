#!/usr/bin/env bash
# Installs the framework from a build tree into a prefix and builds two hosts on their own against
# the installed package (find_package(kavri CONFIG REQUIRED)): public_host/, which has the public
# headers and kavri::kavri alone and checks the installed resource bundle, and the example host,
# which runs one short session against the reference server with the installed resources.
#
#   consumer_test.sh BUILD_DIR SOURCE_DIR BUILD_TYPE CXX_COMPILER COMPILER_LAUNCHER SERVER
#
# Works below BUILD_DIR/package_consumer. Exits 0 when the session reports its result, 77 (a
# skipped test for ctest) when the build tree lacks what it installs, 1 on any failure.
set -euo pipefail

build_dir="$1" source_dir="$2" build_type="$3" cxx="$4" launcher="$5" server="$6"
work="$build_dir/package_consumer"
prefix="$work/prefix"
scenario="$source_dir/tools/reference_server/scenarios/consent_and_intro.json"

for built in "$build_dir/src/libkavri.a" "$server"; do
  if [ ! -f "$built" ]; then
    echo "SKIPPED: $built is not built; build the library and the reference server first" \
      "(cmake --build ... --target kavri reference_server)"
    exit 77
  fi
done

# A fresh prefix and consumer build each time, so that nothing left from an earlier run hides a
# file the installation lacks.
rm -rf "$work"
mkdir -p "$work"

echo "=== install into $prefix"
cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; exit 1; }

# configure_consumer SOURCE BINARY: configures a consumer project against the installed package
# and makes sure it found the package there, not in a build tree. A unity build, as the project's
# own: the host's few sources parse the framework's headers once.
configure_consumer() {
  cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" -DCMAKE_CXX_COMPILER="$cxx" \
    ${launcher:+-DCMAKE_CXX_COMPILER_LAUNCHER="$launcher"} -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_FIND_PACKAGE_NO_PACKAGE_REGISTRY=ON -DCMAKE_UNITY_BUILD=ON >"$2.configure.log" 2>&1 || { cat "$2.configure.log"; return 1; }
  grep -q "^kavri_DIR:PATH=$prefix/" "$2/CMakeCache.txt" ||
    { echo "$1 did not take the package from $prefix"; grep '^kavri_DIR' "$2/CMakeCache.txt"; return 1; }
}

echo "=== a host with the public headers and kavri::kavri alone"
configure_consumer "$source_dir/tests/package/public_host" "$work/public_host"
cmake --build "$work/public_host" -j 2
env -u KAVRI_RESOURCE_DIR "$work/public_host/public_host"

echo "=== the example host against the installed package"
configure_consumer "$source_dir/examples/host" "$work/host"
cmake --build "$work/host" -j 2

echo "=== one session (consent and intro) against the reference server"
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT
"$server" --main-domain ref.kavri.test --second-domain ref2.kavri.test --ca-out "$work/ca.pem" \
  --scenario "$scenario" --time-scale 20 >"$work/server.out" 2>&1 &
server_pid=$!
# The server prints its connect-to list once it listens: wait for it, 10 s at most.
for _ in $(seq 100); do
  grep -q '^KAVRI_CONNECT_TO=' "$work/server.out" && break
  kill -0 "$server_pid" 2>/dev/null || { cat "$work/server.out"; exit 1; }
  sleep 0.1
done
connect_to="$(sed -n 's/^KAVRI_CONNECT_TO=//p' "$work/server.out")"
[ -n "$connect_to" ] || { echo "the reference server did not start"; cat "$work/server.out"; exit 1; }

# Only the installed resources: the framework's compiled-in default points at the source tree.
status=0
env -u KAVRI_SOURCE_DIR KAVRI_RESOURCE_DIR="$prefix/share/kavri/resources" KAVRI_MAIN_DOMAIN=ref.kavri.test \
  KAVRI_SECOND_DOMAIN=ref2.kavri.test KAVRI_CA_FILE="$work/ca.pem" KAVRI_CONNECT_TO="$connect_to" \
  "$work/host/kavri_host" --token DEV-ABCDE --scenario "$scenario" --time-scale 20 --timeout 60 \
  >"$work/host.out" 2>&1 || status=$?
grep '^host | ' "$work/host.out" || true
if [ "$status" -ne 0 ] || ! grep -q '^host | result 0 ' "$work/host.out"; then
  echo "the session did not end with result 0 (exit status $status)"
  tail -n 40 "$work/host.out"
  exit 1
fi
echo "=== passed"
