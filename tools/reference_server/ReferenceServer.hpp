#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace kavri::reference {

/// A scripted identification server on one loopback port: HTTPS REST and the TLS WebSocket
/// channel on "/ws/v1", for every host name of the environment table of a test domain, with a
/// certificate from its own test authority made at start-up.
///
/// Scenario (JSON object; every key optional):
/// - "replies": per request command, the reply: {"command", "next_state", "data",
///   "feedbackMessages", "confirmMessages", "id" (default: the request's id)} or an error reply
///   {"error", "next_state", "feedbackMessages"}; with "delay_ms", "drop" (close the connection
///   abruptly instead of replying), "refuse_ms" (with "drop": then refuse WebSocket openings for
///   that long), "raw_hex" (send these bytes as the binary frame), "generated" ({"prefix_hex",
///   "fill_hex", "size"}: the prefix, then the fill repeated up to "size" bytes, as the binary
///   frame), "wire_hex" (write these bytes past the WebSocket layer: frames of the test's own
///   making, compressed or not), "text" (send a text frame), "repeat" (send the frame that many
///   times), "frames" (a list of such replies, sent in order), "answer_after_ms" (the reply is given
///   only to requests that come that long after the first request of the same command in the same
///   state; earlier ones are answered with their state and no data, as a server that has not found
///   what the step looks for yet, and a step that streams frames goes on streaming), "answer_when_side" ("front" or
///   "back": the reply is given only to a request whose picture ("image" of its data), and the step's picture before
///   it, show that side of the scenario's synthetic card inside the corners of the reply's data, or else of the
///   request's; other requests are answered as held back; see CardSideReader and Options::readCardSide; a reading
///   step's later pictures get the reply again. For SECURITY_FEATURE,
///   whose client takes any answer as a "no" and, once its countdown has ended, sends nothing more and waits for one,
///   the other pictures are not answered at once: the newest is answered as held back (its own id) once the client has
///   sent nothing for 1 s, and anything the client sends first drops that answer; after the reply, later pictures
///   of the step get no answer until a request of another step comes, and giving the reply forgets the step's
///   sightings, so a step entered again waits for two pictures again). A key
///   "COMMAND@STATE" answers that command sent in that state and goes before the plain "COMMAND". A list of replies
///   under one key answers the n-th request that uses the key with its n-th entry and every later one with its last (so
///   a step can first fail, then succeed, or the front and back side differ); an entry with "times" answers that many
///   requests in a row (a server that drops the channel after each of N reconnects, then keeps it). A frame {"close":
///   status} closes the channel with that status by the close handshake instead of replying, as a server that ends the
///   channel itself (after a reply: {"frames": [reply,
///   {"close": 1000}]}); the transcript records it as "ws_server_close" with its "code".
/// - "default": the reply of a command without an entry (default: its command and state echoed).
///   RECONNECT without an entry is answered as a server that resumes the session: with the next
///   state the server last named to that session key, or START when it has named none (the
///   session's first channel failed before START got through); a new identification over REST
///   starts its session key afresh.
/// - "drop_after_request": close every WebSocket connection abruptly after its n-th request.
/// - "refuse_connections": refuse that many WebSocket openings (the connection is closed without
///   an answer), counting from when the scenario was set.
/// - "host": read by the example host; of it the server reads only "document_seed", the seed of the
///   synthetic card the host shows its back camera (default 1). The scripted user's options and, under
///   "expect", what a run must yield ("result" code, "session_states" in order, "requests": per
///   request "command", "state", "data_keys", "images" (key: true or {"width", "height"}) and
///   "repeats" for a step that sends frames until the server moves on; "transcript_kinds";
///   "http_requests", REST calls as "METHOD /path" that must be in the transcript; "host_lines",
///   progress lines of the host that must come in that order; "absent_host_lines", lines that
///   must not come).
/// - "customizations": entries added to the built-in resources reply's customisations (the
///   server's switches of the framework's features).
/// - "intro_screen": the resources reply's intro items in place of the built-in single item.
/// - "messages": texts added to the built-in resources reply's text table (the English table of
///   texts_en.json and a few numbered test texts), replacing those of the same key.
/// - "rest": per "METHOD /path", {"status", "body" (JSON) or "body_text" or "body_base64" (binary
///   content, base64-encoded), "truncate" (announce a longer body than sent, then close),
///   "headers" (more reply headers, such as "Location")}; replaces the built-in reply. A
///   misbehaving peer instead of a body: "gzip_bomb_bytes" (a gzip body, about a thousandth of
///   that size, that inflates to that many zero bytes), "huge_body_bytes" (a body of that many
///   spaces, announced and streamed without being held in memory), "endless" (a chunked body
///   that sends a little every 50 ms until the client goes away).
///
/// Transcript: one JSON object per event ("kind": "http", "tls_hello" (when asked for), "ws_open", "ws_refused", "ws",
/// "ws_text", "ping", "ws_close", "ws_drop", "ws_fragmented", "ws_replied" once a reply's frames are all written (with
/// "after_quiet" for an answer that waited for the client to be quiet), "card_side" with a request's "id" and the
/// "side" its picture showed ("front", "back" or null) for a reply that waits for a side), in
/// memory and, when a path is given, as JSON lines. Binary values of requests are summarised by byte size and, for JPEG
/// data, their decoded dimensions; a request's "frames" counts the WebSocket frames it came in.
class ReferenceServer {
public:
    struct Options {
        std::string mainDomain = "ref.kavri.test";
        std::string secondDomain = "ref2.kavri.test";
        /// Names in the server certificate; empty means every served host name.
        std::vector<std::string> certificateHosts;
        /// 0 picks a free port.
        uint16_t port = 0;
        /// Where the authority's PEM is written (empty: not written).
        std::string caPemPath;
        /// JSON lines transcript (empty: memory only).
        std::string transcriptPath;
        nlohmann::json scenario = nlohmann::json::object();
        /// How many times faster than real time the client's clock runs: the scenario's
        /// durations ("delay_ms", "refuse_ms", "answer_after_ms") are divided by it.
        double timeScale = 1.0;
        /// Records every TLS client hello as a "tls_hello" entry with the lowest protocol version
        /// the client offered ("lowest_version": 769 for TLS 1.0 up to 772 for TLS 1.3).
        bool recordTlsHellos = false;
        /// Whether a client's offer of per-message deflate is agreed to.
        bool acceptCompression = true;
        /// Whether replies that name "answer_when_side" wait for a picture of that side of the
        /// scenario's synthetic card. Off for a client whose camera shows something else (a real
        /// card, a video): those replies are then given as if no side were named.
        bool readCardSide = true;
        /// A message the client sends in more than one frame closes the channel with status
        /// 1002 ("ws_fragmented" in the transcript) instead of being answered.
        bool refuseFragmentedMessages = false;
    };

    explicit ReferenceServer(Options options);
    ~ReferenceServer();

    /// Starts listening on 127.0.0.1; throws on failure.
    void start();
    /// Closes the listener and every connection, and waits for their threads.
    void stop();

    uint16_t port() const;
    const std::string& caPem() const;
    /// Every host name served (those of the environment table of the two domains).
    std::vector<std::string> hostNames() const;

    void setScenario(nlohmann::json scenario);
    std::vector<nlohmann::json> transcript() const;
    void clearTranscript();
    /// Waits (bounded) until the transcript holds an entry for which `predicate` is true.
    bool waitFor(const std::function<bool(const nlohmann::json&)>& predicate,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    /// Closes every open connection abruptly.
    void dropConnections();
    size_t webSocketConnections() const;
    /// Connections (of any kind) whose thread is still running.
    size_t activeConnections() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

/// The dimensions of JPEG data (from its frame header), or {0, 0} when it is not JPEG.
std::pair<int, int> jpegDimensions(const std::vector<uint8_t>& bytes);

}  // namespace kavri::reference
