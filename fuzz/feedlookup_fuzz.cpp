// The feed's lookup replies. Byte 0 chooses how the rest is cut into reads.
// Properties: the replies do not depend on how the bytes are cut (while none
// is over the cap), and the reader holds no more than its cap; whatever a reply holds (with its
// markers taken out, so it is one reply), the reply after it meets its own
// request, also through the hub; the hub reads any reply as its news
// configuration.
#include "fuzz/support/FuzzSupport.h"
#include "platform/base/EventLoop.h"
#include "quotes/FeedSocket.h"
#include "quotes/LookupReplies.h"
#include "quotes/QuoteHub.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kCap = 300;

struct Got {
    int kind;
    std::string text;
    bool operator==(const Got& o) const { return kind == o.kind && text == o.text; }
};

std::vector<Got> Frame(std::string_view bytes, std::size_t cut) {
    LookupReplyReader reader(kCap);
    std::vector<Got> out;
    for (std::size_t at = 0; at < bytes.size(); at += cut) {
        reader.Feed(bytes.substr(at, cut),
                    [&](LookupReply&& r) { out.push_back({static_cast<int>(r.kind), std::move(r.text)}); });
        if (reader.Held() > kCap + 1024) __builtin_trap();  // a dropped reply keeps at most 1 KB of its line
    }
    return out;
}

struct ReplyWnd : pv::MessageTarget {
    using pv::MessageTarget::MessageTarget;
    ~ReplyWnd() override { DestroyTarget(); }
    std::vector<std::vector<std::string>> replies;
    pv::LRESULT WndProc(pv::UINT m, pv::WPARAM, pv::LPARAM l) override {
        if (m == WM_NEWS_REPLY) replies.push_back(reinterpret_cast<const LOOKUP_REQUEST*>(l)->lines);
        return 0;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::size_t cut = 1 + data[0] % 13;
    const std::string_view raw = pv::fuzz::Bytes(data + 1, size - 1);

    // Any bytes: the same replies however they are cut (where a reply
    // crosses the cap depends on the cuts, so only while none does).
    {
        const std::vector<Got> a = Frame(raw, cut), b = Frame(raw, raw.size() + 1);
        auto tooLong = [](const Got& g) { return g.kind == static_cast<int>(LookupReply::Kind::TooLong); };
        if (a != b && std::none_of(a.begin(), a.end(), tooLong) && std::none_of(b.begin(), b.end(), tooLong))
            __builtin_trap();
    }

    // One reply of any content, then the next one.
    std::string body(raw);
    std::replace(body.begin(), body.end(), '!', '?');
    const std::string stream = "ID1,first,\r\n" + body + "\r\nID1,!ENDMSG!,\r\nID2,data,\r\nID2,!ENDMSG!,\r\n";
    const std::vector<Got> replies = Frame(stream, cut);
    if (replies.size() != 2 || replies[1].kind != static_cast<int>(LookupReply::Kind::Complete) ||
        replies[1].text != "ID2,data,")
        __builtin_trap();

    pv::FakeEventLoop loop;
    CQuoteFactoryWnd hub(QuoteHubServices{}, &loop);
    hub.m_feedMode = 1;
    auto owned = std::make_unique<CDTNSocket>(CDTNSocket::Mode::Lookup);
    CDTNSocket* lookup = owned.get();
    hub.AttachConnections(nullptr, std::move(owned));
    ReplyWnd first(&loop), second(&loop);
    hub.RequestIntradayHistory("ID1", 3, 1, first.GetSafeHwnd());
    hub.RequestIntradayHistory("ID2", 3, 1, second.GetSafeHwnd());
    for (std::size_t at = 0; at < stream.size(); at += cut) lookup->Receive(std::string_view(stream).substr(at, cut));
    loop.RunPending();
    if (second.replies.size() != 1 || second.replies[0] != std::vector<std::string>{"ID2,data,"}) __builtin_trap();

    // The raw bytes as the news configuration.
    lookup->QueueRequest("NCT;\r\n", lookup_kind::kNewsConfig, nullptr);
    lookup->Receive(std::string(raw) + "\r\n!ENDMSG!\r\n");
    loop.RunPending();
    for (const auto& cat : hub.NewsCategories())
        for (const auto& code : cat->codes)
            if (code->description.size() > raw.size()) __builtin_trap();
    return 0;
}
