#include "ReferenceServer.hpp"

#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <zlib.h>

#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/core/detail/base64.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "CardSideReader.hpp"
#include "ReferenceTexts.hpp"
#include "TestAuthority.hpp"
#include "networking/KavriNetworkConfiguration.hpp"
#include "networking/websockets/core/MessagePackDecoder.hpp"

namespace kavri::reference {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using nlohmann::json;

std::pair<int, int> jpegDimensions(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return {0, 0};
    size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (bytes[at] != 0xFF) return {0, 0};
        uint8_t marker = bytes[at + 1];
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        size_t length = (static_cast<size_t>(bytes[at + 2]) << 8) | bytes[at + 3];
        bool startOfFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame) {
            if (at + 9 > bytes.size()) return {0, 0};
            int height = (bytes[at + 5] << 8) | bytes[at + 6];
            int width = (bytes[at + 7] << 8) | bytes[at + 8];
            return {width, height};
        }
        if (length < 2) return {0, 0};
        at += 2 + length;
    }
    return {0, 0};
}

namespace {

json toJson(const MessagePackMap& map);

// A decoded value as JSON for the transcript: binary values become {"bytes": n} (plus the
// dimensions of JPEG data).
json toJson(const MessagePackValue& value) {
    switch (value.kind()) {
        case MessagePackValue::Kind::Nil: return nullptr;
        case MessagePackValue::Kind::Boolean: return *value.asBool();
        case MessagePackValue::Kind::Integer: return *value.asInt64();
        case MessagePackValue::Kind::UnsignedInteger:
            return value.asInt64() ? json(*value.asInt64()) : json("unsigned beyond int64");
        case MessagePackValue::Kind::Float32: return *value.asFloat32();
        case MessagePackValue::Kind::Float64: return *value.asFloat64();
        case MessagePackValue::Kind::String: return *value.asString();
        case MessagePackValue::Kind::Binary: {
            const auto& bytes = *value.asBinary();
            json summary{{"bytes", bytes.size()}};
            auto [width, height] = jpegDimensions(bytes);
            if (width > 0) summary["jpeg"] = {{"width", width}, {"height", height}};
            return summary;
        }
        case MessagePackValue::Kind::Array: {
            json list = json::array();
            for (const auto& item : *value.asArray()) list.push_back(toJson(item));
            return list;
        }
        case MessagePackValue::Kind::Map: return toJson(*value.asMap());
    }
    return nullptr;
}

json toJson(const MessagePackMap& map) {
    json object = json::object();
    for (const auto& [key, item] : map) object[key] = toJson(item);
    return object;
}

json headersOf(const http::request<http::string_body>& request) {
    json headers = json::object();
    for (const auto& field : request) {
        std::string name(field.name_string());
        std::string value(field.value());
        if (headers.contains(name)) {
            headers[name] = headers[name].get<std::string>() + ", " + value;
        } else {
            headers[name] = value;
        }
    }
    return headers;
}

std::vector<uint8_t> fromHex(const std::string& hex) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Scenario files carry binary bodies (fonts, images) as base64; a text that is no base64 gives
// the bytes read up to its first bad character.
std::string fromBase64(const std::string& text) {
    std::string bytes(beast::detail::base64::decoded_size(text.size()), '\0');
    bytes.resize(beast::detail::base64::decode(bytes.data(), text.data(), text.size()).first);
    return bytes;
}

// A gzip body that inflates to `inflated` zero bytes (rounded up to whole MiB). A block of one
// MiB of zeros is deflated once, ended by a full flush so that it refers to nothing before it,
// and repeated: the bomb is made in milliseconds and holds about a thousandth of its size.
std::string gzipBomb(uint64_t inflated) {
    constexpr size_t kBlock = 1 << 20;
    const std::vector<Bytef> zeros(kBlock, 0);
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    // Zeros shrink a thousandfold; the bound only guards against a surprise.
    std::vector<Bytef> block(std::min<uLong>(deflateBound(&stream, kBlock), 2 * kBlock));
    stream.next_in = const_cast<Bytef*>(zeros.data());
    stream.avail_in = kBlock;
    stream.next_out = block.data();
    stream.avail_out = static_cast<uInt>(block.size());
    deflate(&stream, Z_FULL_FLUSH);
    const std::string segment(reinterpret_cast<const char*>(block.data()), stream.total_out);
    deflateEnd(&stream);

    const uint64_t blocks = (inflated + kBlock - 1) / kBlock;
    const uLong blockCrc = crc32(0, zeros.data(), kBlock);
    uLong crc = 0;
    std::string body("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    body.reserve(body.size() + blocks * segment.size() + 10);
    for (uint64_t i = 0; i < blocks; ++i) {
        body.append(segment);
        crc = crc32_combine(crc, blockCrc, kBlock);
    }
    body.append("\x03\x00", 2);  // an empty final block
    const uint64_t size = blocks * kBlock;
    for (uint64_t value : {static_cast<uint64_t>(crc), size}) {
        for (int shift = 0; shift < 32; shift += 8) body.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
    return body;
}

// The lowest version in a client hello's supported-versions list, or the hello's own version
// for a client that sends no such list (it offers that version and every one below).
int lowestOfferedVersion(SSL* ssl) {
    const unsigned char* list = nullptr;
    size_t length = 0;
    if (SSL_client_hello_get0_ext(ssl, TLSEXT_TYPE_supported_versions, &list, &length) != 1 || length < 3) {
        return TLS1_VERSION;
    }
    int lowest = 0xFFFF;
    for (size_t at = 1; at + 1 < length && at <= list[0]; at += 2)
        lowest = std::min(lowest, (list[at] << 8) | list[at + 1]);
    return lowest;
}

// Follows the WebSocket frame headers in the bytes a client sends (after TLS, before Beast reads
// them) and counts the data frames of each message, so that fragmentation shows however Beast
// reassembles it.
class FrameCounter {
public:
    void observe(const uint8_t* bytes, size_t size) {
        for (size_t at = 0; at < size;) {
            if (payloadLeft > 0) {
                const size_t skipped = static_cast<size_t>(std::min<uint64_t>(payloadLeft, size - at));
                payloadLeft -= skipped;
                at += skipped;
                continue;
            }
            header.push_back(bytes[at++]);
            if (header.size() < 2 || header.size() < headerSize()) continue;
            frameStarted();
        }
    }

    /// Whether the bytes seen so far hold a data message not yet taken, whole or in part (a control
    /// frame in between does not count).
    bool messageUnderWay() const {
        if (!messages.empty() || framesOfMessage > 0) return true;
        if (!header.empty()) return (header[0] & 0x0F) < 8;
        return payloadLeft > 0 && payloadIsData;
    }

    /// The number of frames of the oldest message not yet taken (0 when none is complete).
    size_t takeMessage() {
        if (messages.empty()) return 0;
        size_t frames = messages.front();
        messages.pop_front();
        return frames;
    }

private:
    size_t headerSize() const {
        const uint8_t length = header[1] & 0x7F;
        const size_t extended = length == 126 ? 2 : length == 127 ? 8 : 0;
        return 2 + extended + ((header[1] & 0x80) ? 4 : 0);
    }

    void frameStarted() {
        const bool fin = header[0] & 0x80;
        const uint8_t opcode = header[0] & 0x0F;
        uint64_t length = header[1] & 0x7F;
        if (length >= 126) {
            const size_t bytes = length == 126 ? 2 : 8;
            length = 0;
            for (size_t i = 0; i < bytes; ++i) length = (length << 8) | header[2 + i];
        }
        payloadLeft = length;
        header.clear();
        payloadIsData = opcode < 8;
        if (!payloadIsData) return;  // control frames come between the frames of a message
        ++framesOfMessage;
        if (fin) {
            messages.push_back(framesOfMessage);
            framesOfMessage = 0;
        }
    }

    std::vector<uint8_t> header;
    uint64_t payloadLeft = 0;
    bool payloadIsData = false;
    size_t framesOfMessage = 0;
    std::deque<size_t> messages;
};

// An answer the server gives only once the client has sent nothing for a while: a WebSocket
// message ready to be written, the moment it is due and what to do once it is written. The
// connection's thread sets and drops it between its reads.
struct QuietAnswer {
    std::vector<uint8_t> frame;
    std::chrono::steady_clock::time_point due;
    std::function<void()> written;
};

// The server's TLS stream as the WebSocket stream's next layer, showing every byte read to a
// FrameCounter, and writing a QuietAnswer that falls due while the WebSocket stream waits for the
// client (the stream's own reads block until a whole message has come).
class CountedStream {
public:
    using next_layer_type = beast::ssl_stream<tcp::socket>;
    using executor_type = next_layer_type::executor_type;

    CountedStream(next_layer_type& next, FrameCounter& counter, std::optional<QuietAnswer>& quiet)
        : next_(next), counter_(counter), quiet_(quiet) {}
    next_layer_type& next_layer() { return next_; }
    executor_type get_executor() { return next_.get_executor(); }

    template <typename Buffers>
    size_t read_some(const Buffers& buffers, beast::error_code& ec) {
        awaitQuietAnswer();
        const size_t read = next_.read_some(buffers, ec);
        size_t left = read;
        for (auto buffer : beast::buffers_range_ref(buffers)) {
            const size_t seen = std::min(left, buffer.size());
            counter_.observe(static_cast<const uint8_t*>(buffer.data()), seen);
            left -= seen;
            if (left == 0) break;
        }
        return read;
    }
    template <typename Buffers>
    size_t read_some(const Buffers& buffers) {
        beast::error_code ec;
        const size_t read = read_some(buffers, ec);
        if (ec) throw beast::system_error(ec);
        return read;
    }
    template <typename Buffers>
    size_t write_some(const Buffers& buffers, beast::error_code& ec) {
        return next_.write_some(buffers, ec);
    }
    template <typename Buffers>
    size_t write_some(const Buffers& buffers) {
        return next_.write_some(buffers);
    }

    friend void teardown(beast::role_type role, CountedStream& stream, beast::error_code& ec) {
        using websocket::teardown;
        teardown(role, stream.next_, ec);
    }

private:
    // Waits, before the next read, until the client sends something or the quiet answer falls due,
    // and writes it then. Not while a message of the client is under way: that message comes first.
    void awaitQuietAnswer() {
        while (quiet_ && !counter_.messageUnderWay() && !inputWaiting()) {
            const auto left = quiet_->due - std::chrono::steady_clock::now();
            if (left <= std::chrono::steady_clock::duration::zero()) {
                const QuietAnswer answer = std::move(*quiet_);
                quiet_.reset();
                beast::error_code ec;
                asio::write(next_, asio::buffer(answer.frame), ec);
                if (!ec && answer.written) answer.written();
                return;
            }
            // Readable, closed or failed: the read that follows tells which.
            pollfd readable{next_.next_layer().native_handle(), POLLIN, 0};
            const auto millis = std::chrono::ceil<std::chrono::milliseconds>(left).count();
            if (::poll(&readable, 1, static_cast<int>(std::min<int64_t>(millis, 1000))) != 0) return;
        }
    }

    // Whether bytes of the client wait in the TLS layer, already taken from the socket.
    bool inputWaiting() {
        SSL* ssl = next_.native_handle();
        return SSL_has_pending(ssl) == 1 || BIO_ctrl_pending(SSL_get_rbio(ssl)) > 0;
    }

    next_layer_type& next_;
    FrameCounter& counter_;
    std::optional<QuietAnswer>& quiet_;
};

// A server's unmasked, uncompressed binary WebSocket message carrying `payload` (an uncompressed
// message is allowed whether or not compression was agreed).
std::vector<uint8_t> binaryMessage(const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> message{0x82};
    const uint64_t size = payload.size();
    if (size < 126) {
        message.push_back(static_cast<uint8_t>(size));
    } else if (size <= 0xFFFF) {
        message.insert(message.end(), {126, static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size & 0xFF)});
    } else {
        message.push_back(127);
        for (int shift = 56; shift >= 0; shift -= 8) message.push_back(static_cast<uint8_t>((size >> shift) & 0xFF));
    }
    message.insert(message.end(), payload.begin(), payload.end());
    return message;
}

// The bytes of a generated message: {"prefix_hex", "fill_hex", "size"} gives the prefix followed
// by the fill repeated up to `size` bytes in all (a hostile payload too large to spell out).
std::vector<uint8_t> generated(const json& spec) {
    std::vector<uint8_t> bytes = fromHex(spec.value("prefix_hex", ""));
    const std::vector<uint8_t> fill = fromHex(spec.value("fill_hex", "00"));
    const size_t size = spec.value("size", size_t{0});
    if (fill.empty()) return bytes;
    const size_t start = bytes.size();
    if (size > start) bytes.resize(size);
    for (size_t at = start; at < bytes.size(); ++at) bytes[at] = fill[(at - start) % fill.size()];
    return bytes;
}

// How long the client must have sent nothing before a picture of the security-feature step that
// does not show the side asked for is answered, in milliseconds of the client's clock: several
// times the step's interval between pictures, so that only a step that has stopped sending hears it.
constexpr int64_t kQuietMs = 1000;

json builtInMessages() {
    json messages = englishTexts();
    for (int i = 0; i < 64; ++i) messages["kavri_text_" + std::to_string(i)] = "Text " + std::to_string(i);
    messages["kavri_platform_start_wrongFormat"] = "The ident token has the wrong format.";
    return messages;
}

}  // namespace

struct ReferenceServer::State : std::enable_shared_from_this<ReferenceServer::State> {
    Options options;
    std::vector<std::string> hosts;
    TestAuthority authority;
    asio::io_context io;
    std::unique_ptr<asio::ssl::context> tls;
    std::unique_ptr<tcp::acceptor> acceptor;
    std::thread acceptThread;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    json scenario;
    int refusalsLeft = 0;
    // WebSocket openings are refused until then (set by a dropping reply with "refuse_ms").
    std::chrono::steady_clock::time_point refuseUntil{};
    // How often each reply key was used, for replies given as lists.
    std::map<std::string, size_t> replyUses;
    std::map<std::string, std::chrono::steady_clock::time_point> stepStarts;  // "COMMAND@STATE" -> first request
    // The synthetic cards' faces by seed, for replies that wait for a side of the card.
    std::map<uint64_t, std::shared_ptr<const CardSideReader>> cardReaders;
    // "COMMAND@STATE" -> how many of the step's pictures in a row showed the side its reply waits for.
    std::map<std::string, int> sideSightings;
    // The security-feature step whose reply was given, until a request of another step comes.
    std::optional<std::string> repliedStep;
    // Per session key, the next state of the last reply the server wrote on the channel: where a
    // RECONNECT of that session resumes.
    std::map<std::string, std::string> namedStates;
    std::vector<json> transcript;
    std::ofstream transcriptFile;
    std::set<int> openSockets;
    size_t webSocketCount = 0;
    size_t activeThreads = 0;
    // References of finished connection threads, released by stop(): a detached thread must not
    // drop the last reference (and with it the TLS context) after stop() has returned.
    std::vector<std::shared_ptr<State>> retired;
    bool stopping = false;

    void record(json entry) {
        std::lock_guard lock(mutex);
        if (transcriptFile.is_open())
            transcriptFile << entry.dump(-1, ' ', false, json::error_handler_t::replace) << "\n" << std::flush;
        transcript.push_back(std::move(entry));
        changed.notify_all();
    }

    json scenarioCopy() const {
        std::lock_guard lock(mutex);
        return scenario;
    }

    void acceptLoop() {
        while (true) {
            tcp::socket socket(io);
            beast::error_code ec;
            acceptor->accept(socket, ec);
            if (ec) return;
            std::lock_guard lock(mutex);
            if (stopping) return;
            openSockets.insert(socket.native_handle());
            ++activeThreads;
            // Detached: stop() waits for activeThreads to reach 0 instead of joining.
            std::thread([self = shared_from_this(), socket = std::move(socket)]() mutable {
                self->serve(std::move(socket));
                State& state = *self;
                std::lock_guard lock(state.mutex);
                --state.activeThreads;
                state.retired.push_back(std::move(self));
                state.changed.notify_all();
            }).detach();
        }
    }

    // True when this WebSocket opening is to be refused; counts it against "refuse_connections".
    bool refuseOpening() {
        std::lock_guard lock(mutex);
        if (refusalsLeft > 0) {
            --refusalsLeft;
            return true;
        }
        return std::chrono::steady_clock::now() < refuseUntil;
    }

    // A scenario duration in milliseconds of the client's clock, as real time.
    std::chrono::microseconds scaled(int64_t millis) const {
        return std::chrono::microseconds(
            static_cast<int64_t>(static_cast<double>(millis) * 1000.0 / options.timeScale));
    }

    // When a request is answered: at once, once the client has sent nothing for a while, or not at all.
    enum class Answering { now, afterQuiet, never };
    struct Reply {
        json frame;
        Answering when = Answering::now;
    };

    // The reply to `request`: "COMMAND@STATE" before "COMMAND", then "default", else an echo.
    // A reply given as a list answers the n-th use of its key with its n-th entry, and every
    // later use with its last. A reply held back ("answer_after_ms", or "answer_when_side" and
    // `picture` does not show that side) answers with an echo instead, without using up its entry.
    //
    // The security-feature step waits for a side differently: its client streams pictures until its
    // countdown ends and then waits for one verdict, taking any answer as a "no" that starts the step
    // again. Its pictures that do not show the side are answered only once the client has sent nothing
    // for a while (the newest of them, with the step's own state), so that a step whose countdown has
    // ended hears its "no" and starts again, while a step still streaming is not restarted with every
    // picture. Once the step's reply is given, later pictures of the step (sent before the client had
    // it) get no answer until the client sends another request.
    Reply replyFor(const json& current, const json& request, const std::vector<uint8_t>& picture) {
        const std::string command = request.value("command", "");
        const std::string state = request.value("state", "");
        const std::string step = command + "@" + state;
        {
            std::lock_guard lock(mutex);
            if (repliedStep && *repliedStep != step) repliedStep.reset();
        }
        auto replies = current.value("replies", json::object());
        for (const std::string& key : {step, command}) {
            if (!replies.contains(key)) continue;
            const json& reply = replies[key];
            if (reply.is_array() && reply.empty()) return {json::object()};
            json entry;
            {
                std::lock_guard lock(mutex);
                entry = reply.is_array() ? listEntryFor(reply, replyUses[key]) : reply;
                if (heldBack(entry, step)) return {json::object()};
            }
            const bool quiet = command == "SECURITY_FEATURE" && waitsForSide(entry);
            if (quiet) {
                std::lock_guard lock(mutex);
                if (repliedStep == step) return {json(), Answering::never};
            }
            if (!sideHeldUp(current, entry, request, picture, step)) {
                return {json::object(), quiet ? Answering::afterQuiet : Answering::now};
            }
            std::lock_guard lock(mutex);
            if (reply.is_array()) ++replyUses[key];
            if (quiet) repliedStep = step;
            return {entry};
        }
        if (command == "RECONNECT") return Reply{json{{"next_state", resumedState(request.value("token", ""))}}};
        return Reply{current.value("default", json::object())};
    }

    // Whether `reply` waits for a side of the card and the server looks at the pictures for it.
    bool waitsForSide(const json& reply) const {
        return options.readCardSide && reply.is_object() && reply.value("answer_when_side", json()).is_string();
    }

    // The entry of a reply list that answers the key's use number `use` (from 0): each entry
    // answers "times" uses in a row (one when it names none), the last one every use after them.
    static const json& listEntryFor(const json& list, size_t use) {
        for (size_t i = 0; i + 1 < list.size(); ++i) {
            const auto times = static_cast<size_t>(std::max(1, list[i].is_object() ? list[i].value("times", 1) : 1));
            if (use < times) return list[i];
            use -= times;
        }
        return list.back();
    }

    // Whether `reply` is still held back: it names "answer_after_ms" and the step's first request
    // (its command in its state) came less than that long ago. Called with `mutex` held.
    bool heldBack(const json& reply, const std::string& step) {
        const int64_t after = reply.is_object() ? reply.value("answer_after_ms", int64_t{0}) : 0;
        if (after <= 0) return false;
        const auto now = std::chrono::steady_clock::now();
        const auto first = stepStarts.try_emplace(step, now).first->second;
        return now - first < scaled(after);
    }

    // Whether the card is held up with the side `reply` waits for ("answer_when_side": "front" or
    // "back") facing the camera: the step's last two pictures, `picture` the second, show that side
    // of the scenario's card. A card being turned over shows a side, a little turned, in one
    // picture at most, and the scenario's corners fit a card held flat. True for a reply that waits
    // for no side and whenever the server does not look at the card (Options::readCardSide). When
    // true for the security-feature step, its sightings are forgotten: the reply answers them, later
    // pictures of the step get no answer, and a step entered again waits for two pictures again. A
    // reading step keeps its count, so that a picture the client sent before it had the reply gets
    // the reply again, never an echo of the step's own state that would take the client back to a
    // step it has left. The side read is recorded ("card_side", with the request's id).
    bool sideHeldUp(const json& scenario, const json& reply, const json& request, const std::vector<uint8_t>& picture,
                    const std::string& step) {
        if (!waitsForSide(reply)) return true;
        const auto wanted =
            reply["answer_when_side"] == "back" ? CardSideReader::Side::back : CardSideReader::Side::front;
        // Outside the lock: decoding and comparing the picture takes a few milliseconds.
        const auto shown = sideShown(scenario, reply, request, picture);
        record({{"kind", "card_side"},
                {"id", request.value("id", json(0))},
                {"side", shown ? json(shown == CardSideReader::Side::back ? "back" : "front") : json()}});
        std::lock_guard lock(mutex);
        int& seen = sideSightings[step];
        seen = shown == wanted ? seen + 1 : 0;
        if (seen < 2) return false;
        if (request.value("command", "") == "SECURITY_FEATURE") sideSightings.erase(step);
        return true;
    }

    void forgetSightings(const std::string& step) {
        std::lock_guard lock(mutex);
        sideSightings.erase(step);
    }

    // The side of the scenario's card that `picture` shows inside the corners the reply's data
    // names, or else those the request's data names; nothing when it shows neither clearly.
    std::optional<CardSideReader::Side> sideShown(const json& scenario, const json& reply, const json& request,
                                                  const std::vector<uint8_t>& picture) {
        const json replyData = reply.value("data", json::object());
        const json requestData = request.value("data", json::object());
        const json& named = replyData.is_object() && replyData.contains("corners")       ? replyData["corners"]
                            : requestData.is_object() && requestData.contains("corners") ? requestData["corners"]
                                                                                         : json();
        const auto corners = cornersOf(named);
        if (!corners) return std::nullopt;
        return cardReader(scenario)->sideIn(picture, *corners);
    }

    // Corners as the channel carries them ({"x1", "y1", ... "x4", "y4"}); nothing when one is
    // missing or not a number.
    static std::optional<CardSideReader::Corners> cornersOf(const json& named) {
        if (!named.is_object()) return std::nullopt;
        CardSideReader::Corners corners;
        for (size_t i = 0; i < corners.size(); ++i) {
            const auto x = named.find("x" + std::to_string(i + 1));
            const auto y = named.find("y" + std::to_string(i + 1));
            if (x == named.end() || y == named.end() || !x->is_number() || !y->is_number()) return std::nullopt;
            corners[i] = {x->get<float>(), y->get<float>()};
        }
        return corners;
    }

    // The reader of the card the example host shows for `scenario` ("host": "document_seed",
    // 1 when it names none), made once per seed.
    std::shared_ptr<const CardSideReader> cardReader(const json& scenario) {
        const json host = scenario.value("host", json::object());
        const json seed = host.is_object() ? host.value("document_seed", json(1)) : json(1);
        const uint64_t key = seed.is_number_unsigned() ? seed.get<uint64_t>() : 1;
        std::lock_guard lock(mutex);
        auto& reader = cardReaders[key];
        if (!reader) reader = std::make_shared<const CardSideReader>(key);
        return reader;
    }

    // A session resumes in the state the server last named to it; one that was never answered
    // (its first channel failed before START got through) starts from the beginning.
    std::string resumedState(const std::string& sessionKey) {
        std::lock_guard lock(mutex);
        const auto found = namedStates.find(sessionKey);
        return found == namedStates.end() ? "START" : found->second;
    }

    void rememberNamedState(const json& request, const json& reply) {
        std::lock_guard lock(mutex);
        namedStates[request.value("token", "")] = reply.value("next_state", "NONE");
    }

    // A new identification is a new session, whatever an earlier one with the same key reached.
    void forgetNamedState(const std::string& sessionKey) {
        std::lock_guard lock(mutex);
        namedStates.erase(sessionKey);
    }

    void forget(int fd) {
        std::lock_guard lock(mutex);
        openSockets.erase(fd);
    }

    void serve(tcp::socket socket) {
        int fd = socket.native_handle();
        beast::error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        beast::ssl_stream<tcp::socket> stream(std::move(socket), *tls);
        beast::error_code ec;
        stream.handshake(asio::ssl::stream_base::server, ec);
        if (!ec) serveRequests(stream);
        forget(fd);
        stream.next_layer().close(ignored);
    }

    void serveRequests(beast::ssl_stream<tcp::socket>& stream) {
        beast::flat_buffer buffer;
        while (true) {
            http::request<http::string_body> request;
            beast::error_code ec;
            http::read(stream, buffer, request, ec);
            if (ec) return;
            if (websocket::is_upgrade(request)) return serveWebSocket(stream, request);
            if (!serveRest(stream, request) || !request.keep_alive()) return;
        }
    }

    // Answers one REST request; false when the connection must end.
    bool serveRest(beast::ssl_stream<tcp::socket>& stream, const http::request<http::string_body>& request) {
        std::string method(request.method_string());
        std::string target(request.target());
        json body = json::parse(request.body(), nullptr, false);
        // The scenario is read before the request is recorded: a test that changes it once the
        // request shows in the transcript changes the reply of the next request only.
        auto overrides = scenarioCopy().value("rest", json::object());
        record({{"kind", "http"},
                {"method", method},
                {"host", std::string(request[http::field::host])},
                {"target", target},
                {"headers", headersOf(request)},
                {"body", body.is_discarded() ? json(request.body()) : body}});

        int status = 200;
        std::string replyBody;
        bool truncate = false;
        json headers = json::object();
        if (auto found = overrides.find(method + " " + target); found != overrides.end()) {
            status = found->value("status", 200);
            headers = found->value("headers", json::object());
            if (found->contains("huge_body_bytes") || found->value("endless", false)) {
                return serveStreamedBody(stream, status, found->value("huge_body_bytes", uint64_t{0}));
            }
            if (found->contains("gzip_bomb_bytes")) {
                replyBody = gzipBomb((*found)["gzip_bomb_bytes"].get<uint64_t>());
                headers["Content-Encoding"] = "gzip";
            } else if (found->contains("body_text")) {
                replyBody = (*found)["body_text"].get<std::string>();
            } else if (found->contains("body_base64")) {
                replyBody = fromBase64((*found)["body_base64"].get<std::string>());
            } else {
                replyBody = found->value("body", json::object()).dump();
            }
            truncate = found->value("truncate", false);
        } else {
            std::tie(status, replyBody) = builtInReply(method, target, body);
        }
        http::response<http::string_body> response{static_cast<http::status>(status), request.version()};
        response.set(http::field::content_type, "application/json");
        for (const auto& [name, value] : headers.items()) response.set(name, value.get<std::string>());
        response.keep_alive(request.keep_alive() && !truncate);
        response.body() = replyBody;
        response.prepare_payload();
        beast::error_code ec;
        if (truncate) {
            // Announce the whole body, send half of it, then end the connection.
            response.body() = replyBody.substr(0, replyBody.size() / 2);
            response.content_length(replyBody.size());
            http::serializer<false, http::string_body> serializer{response};
            http::write(stream, serializer, ec);
            return false;
        }
        http::write(stream, response, ec);
        return !ec;
    }

    // A body streamed without being held: `length` spaces after a header that announces them,
    // or, for 0, a chunked body that never ends. False: the connection ends with it.
    bool serveStreamedBody(beast::ssl_stream<tcp::socket>& stream, int status, uint64_t length) {
        std::string head = "HTTP/1.1 " + std::to_string(status) + " Streamed\r\nContent-Type: application/json\r\n";
        head += length > 0 ? "Content-Length: " + std::to_string(length) + "\r\n\r\n"
                           : std::string("Transfer-Encoding: chunked\r\n\r\n");
        beast::error_code ec;
        asio::write(stream, asio::buffer(head), ec);
        if (length > 0) {
            const std::string chunk(64 * 1024, ' ');
            for (uint64_t sent = 0; !ec && sent < length && !isStopping(); sent += chunk.size()) {
                asio::write(stream, asio::buffer(chunk.data(), std::min<uint64_t>(chunk.size(), length - sent)), ec);
            }
            return false;
        }
        while (!ec && !isStopping()) {
            asio::write(stream, asio::buffer(std::string("2\r\n  \r\n")), ec);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    bool isStopping() const {
        std::lock_guard lock(mutex);
        return stopping;
    }

    std::pair<int, std::string> builtInReply(const std::string& method, const std::string& target, const json& body) {
        const std::string& domain = options.mainDomain;
        std::vector<std::string> parts;
        std::string path = target.substr(0, target.find('?'));
        for (size_t start = 1; start <= path.size();) {
            size_t end = path.find('/', start);
            if (end == std::string::npos) end = path.size();
            parts.push_back(path.substr(start, end - start));
            start = end + 1;
        }
        auto is = [&](std::initializer_list<const char*> expected) {
            if (parts.size() != expected.size()) return false;
            size_t i = 0;
            for (const char* part : expected) {
                if (std::string(part) != "*" && parts[i] != part) return false;
                ++i;
            }
            return true;
        };
        if (method == "GET" && is({"api", "v1", "*"})) {
            json settings{{"isdraxion", true},
                          {"sentry", {{"dns", {{"ios", "https://crashkey@api." + domain + "/7"}}}}},
                          {"telvane", {{"appKey", "reference-app-key"}, {"url", "https://api." + domain}}}};
            return {200, json{{"id", 1}, {"shortname", "reference"}, {"settings", settings}}.dump()};
        }
        if (method == "POST" && is({"api", "v1", "*", "identifications", "*", "start"})) {
            const std::string sessionKey = "SESSION-" + parts[4];
            forgetNamedState(sessionKey);
            return {200, json{{"id", 1}, {"shortname", parts[2]}, {"kavriPlatformSessionKey", sessionKey}}.dump()};
        }
        if (method == "POST" && is({"api", "v1", "*", "identifications", "*", "canceled"})) {
            return {200, json{{"id", 1}, {"shortname", parts[2]}, {"settings", {{"isdraxion", true}}}}.dump()};
        }
        if (method == "POST" && is({"api", "v1", "resources"})) {
            json customizations{{"primaryColor", "#0A84FF"}};
            const json extra = scenarioCopy().value("customizations", json::object());
            if (extra.is_object()) customizations.update(extra);
            // A scenario may name its own intro items (an empty list: no intro screen).
            const json intro =
                scenarioCopy().value("intro_screen", json::array({{{"title", "Get your document ready"},
                                                                   {"image", "kavri.platform.intro.iddoc.imageUrl"}}}));
            json messages = builtInMessages();
            const json extraMessages = scenarioCopy().value("messages", json::object());
            if (extraMessages.is_object()) messages.update(extraMessages);
            json reply{{"messages", messages},
                       {"customizations", customizations},
                       {"intro_screen", intro},
                       {"animations", json::object()},
                       {"fonts", {{"regular", "reference-regular"}}},
                       {"language", body.is_object() ? body.value("language", "en") : "en"}};
            return {200, reply.dump()};
        }
        if (method == "GET" && is({"api", "v1", "resources", "*", "font", "*"})) {
            return {200, std::string("FONT:") + parts[5]};
        }
        if (method == "GET" && is({"assets", "messages.json"})) {
            return {200,
                    json{{"js.kavri.platform.start.wrongSDK", "This token belongs to another kind of client."}}.dump()};
        }
        if (method == "POST" && (is({"analytics", "batch"}) || is({"api", "*", "events"}))) {
            return {200, "{}"};
        }
        return {404, json{{"error", "not found"}}.dump()};
    }

    void serveWebSocket(beast::ssl_stream<tcp::socket>& stream, const http::request<http::string_body>& request) {
        std::string target(request.target());
        if (refuseOpening()) {
            record({{"kind", "ws_refused"}, {"target", target}});
            return;
        }
        record({{"kind", "ws_open"},
                {"host", std::string(request[http::field::host])},
                {"target", target},
                {"headers", headersOf(request)}});
        if (target != "/ws/v1") {
            http::response<http::string_body> notFound{http::status::not_found, request.version()};
            notFound.prepare_payload();
            beast::error_code ignored;
            http::write(stream, notFound, ignored);
            return;
        }
        FrameCounter frames;
        std::optional<QuietAnswer> quiet;
        websocket::stream<CountedStream> ws(stream, frames, quiet);
        websocket::permessage_deflate deflate;
        deflate.server_enable = options.acceptCompression;
        deflate.compLevel = 1;
        ws.set_option(deflate);
        // Replies go out as one frame each up to this compressed size (Beast writes one
        // compressed frame per buffer).
        ws.write_buffer_bytes(1 << 20);
        ws.control_callback([this](websocket::frame_type kind, beast::string_view) {
            if (kind == websocket::frame_type::ping) record({{"kind", "ping"}});
        });
        beast::error_code ec;
        ws.accept(request, ec);
        if (ec) return;
        {
            std::lock_guard lock(mutex);
            ++webSocketCount;
        }
        int requests = 0;
        beast::flat_buffer buffer;
        while (true) {
            buffer.clear();
            ws.read(buffer, ec);
            if (ec) {
                record({{"kind", "ws_close"}, {"reason", ec.message()}, {"code", ws.reason().code}});
                break;
            }
            auto data = buffer.data();
            const auto* begin = static_cast<const uint8_t*>(data.data());
            std::vector<uint8_t> bytes(begin, begin + data.size());
            const size_t frameCount = frames.takeMessage();
            if (frameCount > 1 && options.refuseFragmentedMessages) {
                record({{"kind", "ws_fragmented"}, {"frames", frameCount}, {"bytes", bytes.size()}});
                ws.close(websocket::close_reason(websocket::close_code::protocol_error, "fragmented message"), ec);
                break;
            }
            if (!ws.got_binary()) {
                record({{"kind", "ws_text"}, {"text", std::string(bytes.begin(), bytes.end())}});
                continue;
            }
            ++requests;
            // Whatever the client sends comes before an answer that waited for it to be quiet.
            quiet.reset();
            auto map = MessagePackDecoder(bytes).getObject();
            if (!map) {
                record({{"kind", "ws"}, {"malformed", true}, {"bytes", bytes.size()}, {"frames", frameCount}});
                continue;
            }
            json decoded = toJson(*map);
            record({{"kind", "ws"}, {"bytes", bytes.size()}, {"frames", frameCount}, {"request", decoded}});
            if (!answer(ws, decoded, pictureOf(*map), requests, quiet)) break;
        }
        std::lock_guard lock(mutex);
        --webSocketCount;
    }

    // The picture a request carries in its data ("image"); empty without one.
    static std::vector<uint8_t> pictureOf(const MessagePackMap& request) {
        const auto data = request.getObject("data");
        const MessagePackValue* image = data ? data->find("image") : nullptr;
        const auto* bytes = image ? image->asBinary() : nullptr;
        return bytes ? *bytes : std::vector<uint8_t>();
    }

    // Sends the scenario's reply to `request`, whose picture is `picture`, or leaves it in `quiet`
    // when it waits for the client to be quiet; false when the connection was dropped.
    template <typename Stream>
    bool answer(Stream& ws, const json& request, const std::vector<uint8_t>& picture, int requestNumber,
                std::optional<QuietAnswer>& quiet) {
        json current = scenarioCopy();
        const Reply reply = replyFor(current, request, picture);
        if (reply.when == Answering::afterQuiet) {
            const json map = replyMap(reply.frame, request);
            const std::string step = request.value("command", "") + "@" + request.value("state", "");
            quiet = QuietAnswer{binaryMessage(json::to_msgpack(map)),
                                std::chrono::steady_clock::now() + scaled(kQuietMs), [this, request, map, step] {
                                    rememberNamedState(request, map);
                                    forgetSightings(step);
                                    record({{"kind", "ws_replied"}, {"frames", 1}, {"after_quiet", true}});
                                }};
        } else if (reply.when == Answering::now) {
            std::vector<json> frames;
            if (reply.frame.contains("frames")) {
                for (const auto& frame : reply.frame["frames"]) frames.push_back(frame);
            } else {
                frames.push_back(reply.frame);
            }
            size_t sent = 0;
            for (const auto& frame : frames) {
                if (!send(ws, frame, request)) return false;
                sent += static_cast<size_t>(std::max(1, frame.value("repeat", 1)));
            }
            record({{"kind", "ws_replied"}, {"frames", sent}});
        }
        int dropAfter = current.value("drop_after_request", 0);
        if (dropAfter > 0 && requestNumber >= dropAfter) return drop(ws);
        return true;
    }

    // Sends one frame of a reply ("repeat" times); false when the connection was dropped or failed.
    template <typename Stream>
    bool send(Stream& ws, const json& frame, const json& request) {
        if (int delay = frame.value("delay_ms", 0); delay > 0) std::this_thread::sleep_for(scaled(delay));
        if (frame.value("drop", false)) {
            if (int refuse = frame.value("refuse_ms", 0); refuse > 0) {
                std::lock_guard lock(mutex);
                refuseUntil = std::chrono::steady_clock::now() + scaled(refuse);
            }
            return drop(ws);
        }
        if (frame.contains("close")) return closeWith(ws, frame["close"].get<uint16_t>());
        const bool text = frame.contains("text");
        const bool wire = frame.contains("wire_hex");
        // A reply map, unless the frame is made of bytes or text of the scenario's own.
        const std::optional<json> reply = text || wire || frame.contains("raw_hex") || frame.contains("generated")
                                              ? std::nullopt
                                              : std::optional<json>(replyMap(frame, request));
        const std::vector<uint8_t> bytes = reply                       ? json::to_msgpack(*reply)
                                           : text                      ? std::vector<uint8_t>()
                                           : wire                      ? fromHex(frame["wire_hex"].get<std::string>())
                                           : frame.contains("raw_hex") ? fromHex(frame["raw_hex"].get<std::string>())
                                                                       : generated(frame["generated"]);
        beast::error_code ec;
        for (int repeat = std::max(1, frame.value("repeat", 1)); repeat > 0 && !ec; --repeat) {
            if (text) {
                ws.text(true);
                ws.write(asio::buffer(frame["text"].get<std::string>()), ec);
            } else if (wire) {
                // Bytes of the test's own framing, past the WebSocket layer.
                asio::write(ws.next_layer().next_layer(), asio::buffer(bytes), ec);
            } else {
                ws.binary(true);
                ws.write(asio::buffer(bytes), ec);
            }
        }
        if (!ec && reply) rememberNamedState(request, *reply);
        return !ec;
    }

    template <typename Stream>
    bool drop(Stream& ws) {
        auto& socket = beast::get_lowest_layer(ws);
        beast::error_code ignored;
        socket.shutdown(tcp::socket::shutdown_both, ignored);
        record({{"kind", "ws_drop"}});
        return false;
    }

    // The close handshake with `code`, as a server that ends the channel itself; always false:
    // the connection is over.
    template <typename Stream>
    bool closeWith(Stream& ws, uint16_t code) {
        record({{"kind", "ws_server_close"}, {"code", code}});
        beast::error_code ignored;
        ws.close(websocket::close_reason(code), ignored);
        return false;
    }

    static json replyMap(const json& frame, const json& request) {
        json map = json::object();
        map["id"] = frame.contains("id") ? frame["id"] : request.value("id", json(0));
        if (frame.contains("error")) {
            map["error"] = frame["error"];
            map["next_state"] = frame.value("next_state", "NONE");
            map["feedbackMessages"] = frame.value("feedbackMessages", json::array());
            return map;
        }
        map["command"] = frame.value("command", request.value("command", json("NONE")));
        map["token"] = request.value("token", json(""));
        map["version"] = frame.value("version", "2.10.0");
        map["next_state"] = frame.value("next_state", request.value("state", json("NONE")));
        map["feedbackMessages"] = frame.value("feedbackMessages", json::array());
        map["confirmMessages"] = frame.value("confirmMessages", json::array());
        map["data"] = frame.value("data", json::object());
        return map;
    }
};

ReferenceServer::ReferenceServer(Options options) : state_(std::make_shared<State>()) {
    state_->options = std::move(options);
    state_->hosts = KavriNetworkConfiguration(state_->options.mainDomain, state_->options.secondDomain).hostNames();
    state_->scenario = state_->options.scenario;
    state_->refusalsLeft = state_->scenario.value("refuse_connections", 0);
}

ReferenceServer::~ReferenceServer() {
    stop();
}

void ReferenceServer::start() {
    auto& s = *state_;
    s.authority = TestAuthority::generate(s.options.certificateHosts.empty() ? s.hosts : s.options.certificateHosts);
    s.tls = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_server);
    s.tls->use_certificate_chain(asio::buffer(s.authority.serverCertificatePem));
    s.tls->use_private_key(asio::buffer(s.authority.serverKeyPem), asio::ssl::context::pem);
    if (s.options.recordTlsHellos) {
        SSL_CTX_set_client_hello_cb(
            s.tls->native_handle(),
            [](SSL* ssl, int*, void* state) {
                static_cast<State*>(state)->record(
                    {{"kind", "tls_hello"}, {"lowest_version", lowestOfferedVersion(ssl)}});
                return SSL_CLIENT_HELLO_SUCCESS;
            },
            state_.get());
    }
    if (!s.options.caPemPath.empty()) {
        std::ofstream(s.options.caPemPath) << s.authority.caCertificatePem;
    }
    if (!s.options.transcriptPath.empty()) s.transcriptFile.open(s.options.transcriptPath, std::ios::app);
    s.acceptor = std::make_unique<tcp::acceptor>(s.io);
    tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), s.options.port);
    s.acceptor->open(endpoint.protocol());
    s.acceptor->set_option(tcp::acceptor::reuse_address(true));
    s.acceptor->bind(endpoint);
    s.acceptor->listen();
    s.acceptThread = std::thread([state = state_] { state->acceptLoop(); });
}

void ReferenceServer::stop() {
    auto& s = *state_;
    if (!s.acceptor) return;
    {
        std::lock_guard lock(s.mutex);
        s.stopping = true;
    }
    // Unblocks accept(): shutting the listening socket down makes it fail.
    ::shutdown(s.acceptor->native_handle(), SHUT_RDWR);
    if (s.acceptThread.joinable()) s.acceptThread.join();
    beast::error_code ignored;
    s.acceptor->close(ignored);
    dropConnections();
    std::vector<std::shared_ptr<State>> retired;
    {
        std::unique_lock lock(s.mutex);
        s.changed.wait_for(lock, std::chrono::seconds(10), [&] { return s.activeThreads == 0; });
        retired.swap(s.retired);
    }
    s.acceptor.reset();
}

uint16_t ReferenceServer::port() const {
    return state_->acceptor ? state_->acceptor->local_endpoint().port() : 0;
}

const std::string& ReferenceServer::caPem() const {
    return state_->authority.caCertificatePem;
}

std::vector<std::string> ReferenceServer::hostNames() const {
    return state_->hosts;
}

void ReferenceServer::setScenario(json scenario) {
    std::lock_guard lock(state_->mutex);
    state_->refusalsLeft = scenario.value("refuse_connections", 0);
    state_->refuseUntil = {};
    state_->replyUses.clear();
    state_->stepStarts.clear();
    state_->sideSightings.clear();
    state_->repliedStep.reset();
    state_->namedStates.clear();
    state_->scenario = std::move(scenario);
}

std::vector<json> ReferenceServer::transcript() const {
    std::lock_guard lock(state_->mutex);
    return state_->transcript;
}

void ReferenceServer::clearTranscript() {
    std::lock_guard lock(state_->mutex);
    state_->transcript.clear();
}

bool ReferenceServer::waitFor(const std::function<bool(const json&)>& predicate,
                              std::chrono::milliseconds timeout) const {
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_for(lock, timeout, [&] {
        for (const auto& entry : state_->transcript) {
            if (predicate(entry)) return true;
        }
        return false;
    });
}

void ReferenceServer::dropConnections() {
    std::lock_guard lock(state_->mutex);
    for (int fd : state_->openSockets) ::shutdown(fd, SHUT_RDWR);
}

size_t ReferenceServer::activeConnections() const {
    std::lock_guard lock(state_->mutex);
    return state_->activeThreads;
}

size_t ReferenceServer::webSocketConnections() const {
    std::lock_guard lock(state_->mutex);
    return state_->webSocketCount;
}

}  // namespace kavri::reference
