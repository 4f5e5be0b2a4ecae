#include "platform/network/WebSocketConnection.hpp"

#include <openssl/ssl.h>

#include <algorithm>
#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <sstream>
#include <thread>

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/dispatch/Timer.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/network/NetworkSettings.hpp"

namespace kavri::platform {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

/// The one I/O thread of every WebSocket connection of the process.
class WebSocketIo {
public:
    static WebSocketIo& shared() {
        static WebSocketIo io;
        return io;
    }
    asio::io_context& context() { return context_; }

private:
    WebSocketIo() : guard_(asio::make_work_guard(context_)), thread_([this] { context_.run(); }) {}
    ~WebSocketIo() {
        guard_.reset();
        context_.stop();
        if (thread_.joinable()) thread_.join();
    }
    asio::io_context context_;
    asio::executor_work_guard<asio::io_context::executor_type> guard_;
    std::thread thread_;
};

struct ParsedUrl {
    std::string host;
    uint16_t port = 443;
    bool explicitPort = false;
    std::string target = "/";
};

std::optional<ParsedUrl> parseWssUrl(const std::string& url) {
    const std::string scheme = "wss://";
    if (!url.starts_with(scheme)) return std::nullopt;
    const auto parsed = platform::URL::fromString(url);
    const auto host = parsed ? parsed->host() : std::nullopt;
    // Neither user information nor an IP literal is dialled; port 0 names no server.
    if (!host || host->empty() || parsed->user() || host->find_first_of("[]") != std::string::npos ||
        parsed->port() == 0) {
        return std::nullopt;
    }
    ParsedUrl result;
    result.host = *host;
    if (const auto port = parsed->port()) {
        result.port = *port;
        result.explicitPort = true;
    }
    if (const auto slash = url.find('/', scheme.size()); slash != std::string::npos) result.target = url.substr(slash);
    return result;
}

std::shared_ptr<asio::ssl::context> clientTlsContext() {
    auto context = std::make_shared<asio::ssl::context>(asio::ssl::context::tls_client);
    context->set_verify_mode(asio::ssl::verify_peer);
    // The floor is ours, not left to the system's OpenSSL configuration.
    SSL_CTX_set_min_proto_version(context->native_handle(), TLS1_2_VERSION);
    NetworkSettings::shared().configureTrust(context->native_handle());
    return context;
}

// The write buffer for one compressed message: with per-message deflate, Beast writes one frame
// per buffer it fills, whatever auto_fragment says; a buffer that holds the whole compressed
// message (deflate grows incompressible data by a few bytes per block, plus the final flush)
// keeps the message in one frame. Uncompressed messages are one frame with any buffer.
size_t writeBufferFor(size_t messageBytes) {
    constexpr size_t beastDefault = 4096;
    return std::max(beastDefault, messageBytes + messageBytes / 8 + 1024);
}

enum class WriteKind { data, ping, close };
struct WriteOp {
    WriteKind kind;
    std::vector<uint8_t> bytes;
    uint16_t code = 0;
    std::function<void()> completion;
};

}  // namespace

struct WebSocketConnection::Impl : std::enable_shared_from_this<WebSocketConnection::Impl> {
    Impl(ParsedUrl url, Duration timeout)
        : url(std::move(url)), timeout(timeout), resolver(WebSocketIo::shared().context()) {}

    // Set before connect(), then read on the I/O thread.
    const ParsedUrl url;
    const Duration timeout;
    std::vector<std::pair<std::string, std::string>> headers;
    std::atomic<bool> open{false};

    mutable std::mutex mutex;  // guards delegate and openingText
    std::weak_ptr<WebSocketConnectionDelegate> delegate;
    std::string openingText;

    // I/O thread only.
    std::shared_ptr<asio::ssl::context> tls;
    tcp::resolver resolver;
    std::unique_ptr<websocket::stream<beast::ssl_stream<beast::tcp_stream>>> ws;
    beast::flat_buffer readBuffer;
    // Messages handed to the main queue whose delivery has not run yet; reading pauses while
    // there are maxWaitingMessages of them.
    size_t waitingMessages = 0;
    bool readPaused = false;
    std::deque<WriteOp> writes;
    bool writing = false;
    bool closing = false;
    bool finished = false;
    bool abandoned = false;
    websocket::response_type upgradeResponse;
    // Whether the server agreed to per-message deflate.
    bool compressing = false;
    std::shared_ptr<Timer> openingTimer;

    // Calls the delegate on the main queue, if it is still there; `afterwards` runs there in
    // any case while the implementation exists.
    template <typename Call>
    void toDelegate(Call call, void (*afterwards)(const std::shared_ptr<Impl>&) = nullptr) {
        std::weak_ptr<Impl> weak = weak_from_this();
        DispatchQueue::main().async([weak, call = std::move(call), afterwards]() mutable {
            auto self = weak.lock();
            if (!self) return;
            std::shared_ptr<WebSocketConnectionDelegate> target;
            {
                std::lock_guard lock(self->mutex);
                target = self->delegate.lock();
            }
            if (target) call(*target);
            if (afterwards) afterwards(self);
        });
    }

    void start() {
        tls = clientTlsContext();
        ws = std::make_unique<websocket::stream<beast::ssl_stream<beast::tcp_stream>>>(WebSocketIo::shared().context(),
                                                                                       *tls);
        SSL* ssl = ws->next_layer().native_handle();
        // SNI and host-name verification against the URL's host, whatever address is dialled.
        SSL_set_tlsext_host_name(ssl, url.host.c_str());
        SSL_set1_host(ssl, url.host.c_str());

        auto target = NetworkSettings::shared().connectTarget(url.host);
        std::string host = target ? target->address : url.host;
        std::string port = std::to_string(target ? target->port : url.port);
        resolver.async_resolve(
            host, port, [self = shared_from_this()](beast::error_code ec, tcp::resolver::results_type results) {
                if (ec) return self->fail(ec.message());
                if (self->finished) return;
                beast::get_lowest_layer(*self->ws).async_connect(
                    results, [self](beast::error_code ec, const tcp::endpoint&) { self->onTcp(ec); });
            });
    }

    void onTcp(beast::error_code ec) {
        if (ec) return fail(ec.message());
        if (finished) return;
        // Frames are written whole; waiting to coalesce them only adds latency.
        beast::get_lowest_layer(*ws).socket().set_option(tcp::no_delay(true), ec);
        ws->next_layer().async_handshake(asio::ssl::stream_base::client,
                                         [self = shared_from_this()](beast::error_code ec) { self->onTls(ec); });
    }

    void onTls(beast::error_code ec) {
        if (ec) return fail(ec.message());
        if (finished) return;
        websocket::permessage_deflate deflate;
        deflate.client_enable = true;
        deflate.client_max_window_bits = 15;
        deflate.server_max_window_bits = 15;
        // Most messages carry JPEG images, which do not shrink: the fastest level saves the CPU
        // the default level would spend for nothing.
        deflate.compLevel = 1;
        ws->set_option(deflate);
        ws->set_option(websocket::stream_base::timeout{beast::websocket::stream_base::none(),
                                                       beast::websocket::stream_base::none(), false});
        std::string hostHeader = url.explicitPort ? url.host + ":" + std::to_string(url.port) : url.host;
        for (const auto& [name, value] : headers) {
            if (beast::iequals(name, "Host")) hostHeader = value;
        }
        std::string origin = "wss://" + url.host + (url.explicitPort ? ":" + std::to_string(url.port) : "");
        auto extra = headers;
        // The stream keeps the decorator, and the implementation keeps the stream: a strong
        // reference here would be a cycle. The decorator only runs inside the handshake below,
        // while the handshake's handler holds the implementation.
        Impl* self = this;
        ws->set_option(websocket::stream_base::decorator([self, origin, extra](websocket::request_type& request) {
            request.erase(beast::http::field::user_agent);
            request.set(beast::http::field::sec_websocket_extensions,
                        "permessage-deflate; client_max_window_bits; server_max_window_bits=15");
            request.set(beast::http::field::origin, origin);
            for (const auto& [name, value] : extra) {
                if (!beast::iequals(name, "Host")) request.set(name, value);
            }
            std::ostringstream text;
            text << request.base();
            std::lock_guard lock(self->mutex);
            self->openingText = text.str();
        }));
        ws->async_handshake(upgradeResponse, hostHeader, url.target,
                            [self = shared_from_this()](beast::error_code ec) { self->onUpgrade(ec); });
    }

    void onUpgrade(beast::error_code ec) {
        if (ec) return fail(ec.message());
        if (finished) return;
        if (openingTimer) openingTimer->invalidate();
        compressing = upgradeResponse[beast::http::field::sec_websocket_extensions].find("permessage-deflate") !=
                      beast::string_view::npos;
        upgradeResponse = {};
        ws->auto_fragment(false);
        // Beast counts the inflated bytes against this limit, so a small compressed frame cannot
        // grow past it either.
        ws->read_message_max(maxMessageBytes);
        open.store(true);
        toDelegate([](WebSocketConnectionDelegate& d) { d.websocketDidConnect(); });
        read();
        pump();
    }

    void read() {
        ws->async_read(readBuffer, [self = shared_from_this()](beast::error_code ec, size_t) {
            if (self->finished) return;
            if (ec) {
                if (ec == websocket::error::closed) {
                    auto code = self->ws->reason().code;
                    if (self->closing || code == websocket::close_code::normal) return self->finish(std::nullopt);
                    return self->finish("The connection was closed with status " + std::to_string(code));
                }
                if (self->closing) return self->finish(std::nullopt);
                return self->fail(ec.message());
            }
            auto bytes = self->readBuffer.data();
            const auto* begin = static_cast<const uint8_t*>(bytes.data());
            if (self->ws->got_binary()) {
                std::vector<uint8_t> data(begin, begin + bytes.size());
                self->deliver([data = std::move(data)](WebSocketConnectionDelegate& d) mutable {
                    d.websocketDidReceiveData(std::move(data));
                });
            } else {
                std::string text(reinterpret_cast<const char*>(begin), bytes.size());
                self->deliver([text](WebSocketConnectionDelegate& d) { d.websocketDidReceiveText(text); });
            }
            self->readBuffer.consume(self->readBuffer.size());
            if (self->waitingMessages >= maxWaitingMessages) {
                self->readPaused = true;
                return;
            }
            self->read();
        });
    }

    // Hands one received message to the main queue; once it has been delivered (or the
    // delegate is gone), a paused read loop goes on.
    template <typename Call>
    void deliver(Call call) {
        ++waitingMessages;
        toDelegate(std::move(call), [](const std::shared_ptr<Impl>& self) {
            asio::post(WebSocketIo::shared().context(), [self] { self->delivered(); });
        });
    }

    void delivered() {
        --waitingMessages;
        if (!readPaused || finished) return;
        readPaused = false;
        read();
    }

    void enqueue(WriteOp op) {
        if (finished) return;
        writes.push_back(std::move(op));
        pump();
    }

    void pump() {
        if (writing || writes.empty() || !open.load() || finished) return;
        writing = true;
        auto self = shared_from_this();
        // The operation in flight leaves the queue: the write handler owns it, so that the end
        // of the connection (which clears the queue) cannot free bytes Beast still reads.
        auto op = std::make_shared<WriteOp>(std::move(writes.front()));
        writes.pop_front();
        switch (op->kind) {
            case WriteKind::data:
                ws->binary(true);
                if (compressing) ws->write_buffer_bytes(writeBufferFor(op->bytes.size()));
                ws->async_write(asio::buffer(op->bytes),
                                [self, op](beast::error_code ec, size_t) { self->onWritten(ec, *op); });
                break;
            case WriteKind::ping:
                ws->async_ping({}, [self, op](beast::error_code ec) { self->onWritten(ec, *op); });
                break;
            case WriteKind::close:
                closing = true;
                ws->async_close(websocket::close_reason(op->code), [self](beast::error_code ec) {
                    // The read loop reports the end of the connection; a failed close ends it here.
                    if (ec && !self->finished) self->finish(std::nullopt);
                    self->writing = false;
                });
                break;
        }
    }

    void onWritten(beast::error_code ec, WriteOp& op) {
        writing = false;
        if (finished) return;
        if (ec) return fail(ec.message());
        if (op.completion) {
            DispatchQueue::main().async(std::move(op.completion));
        }
        pump();
    }

    void fail(const std::string& error) { finish(error); }

    // Ends the connection once: closes the socket and reports to the delegate.
    void finish(const std::optional<std::string>& error) {
        if (finished) return;
        finished = true;
        open.store(false);
        if (openingTimer) openingTimer->invalidate();
        resolver.cancel();
        beast::error_code ignored;
        if (ws) beast::get_lowest_layer(*ws).socket().close(ignored);
        writes.clear();
        if (!abandoned) toDelegate([error](WebSocketConnectionDelegate& d) { d.websocketDidDisconnect(error); });
    }
};

std::shared_ptr<WebSocketConnection> WebSocketConnection::create(const std::string& url, Duration timeout) {
    auto parsed = parseWssUrl(url);
    if (!parsed) return nullptr;
    std::shared_ptr<WebSocketConnection> connection(new WebSocketConnection());
    connection->impl_ = std::make_shared<Impl>(std::move(*parsed), timeout);
    return connection;
}

WebSocketConnection::~WebSocketConnection() {
    // Dropping the connection ends it at once and silently; the I/O thread frees the
    // implementation once its last handler has run.
    {
        std::lock_guard lock(impl_->mutex);
        impl_->delegate.reset();
    }
    asio::post(WebSocketIo::shared().context(), [impl = impl_] {
        impl->abandoned = true;
        impl->finish(std::nullopt);
    });
}

void WebSocketConnection::setHeader(const std::string& name, const std::string& value) {
    impl_->headers.emplace_back(name, value);
}

void WebSocketConnection::setDelegate(std::weak_ptr<WebSocketConnectionDelegate> delegate) {
    std::lock_guard lock(impl_->mutex);
    impl_->delegate = std::move(delegate);
}

void WebSocketConnection::connect() {
    // The time limit starts now, on the caller's clock, not when the I/O thread gets to it. It
    // measures real time: the handshakes take as long on a clock that runs faster.
    std::weak_ptr<Impl> weak = impl_;
    const Duration limit = currentClock().spanOfRealTime(impl_->timeout);
    impl_->openingTimer = Timer::scheduledTimer(limit, false, [weak](Timer&) {
        if (auto impl = weak.lock()) {
            asio::post(WebSocketIo::shared().context(), [impl] {
                if (!impl->open.load()) impl->fail("The connection timed out");
            });
        }
    });
    asio::post(WebSocketIo::shared().context(), [impl = impl_] { impl->start(); });
}

void WebSocketConnection::write(std::vector<uint8_t> data, std::function<void()> completion) {
    asio::post(WebSocketIo::shared().context(),
               [impl = impl_, data = std::move(data), completion = std::move(completion)]() mutable {
                   impl->enqueue(WriteOp{WriteKind::data, std::move(data), 0, std::move(completion)});
               });
}

void WebSocketConnection::writePing() {
    asio::post(WebSocketIo::shared().context(), [impl = impl_] { impl->enqueue(WriteOp{WriteKind::ping, {}, 0, {}}); });
}

void WebSocketConnection::close(uint16_t code) {
    asio::post(WebSocketIo::shared().context(), [impl = impl_, code] {
        impl->enqueue(WriteOp{WriteKind::close, {}, code, {}});
    });
}

bool WebSocketConnection::isConnected() const {
    return impl_->open.load();
}

std::string WebSocketConnection::openingRequest() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->openingText;
}

}  // namespace kavri::platform
