#pragma once
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

/// How a share sheet closed.
enum class ShareResult { Shared, NotShared, Unknown };

/// "Shared", "NotShared" or "Unknown", for logs.
std::string_view shareResultName(ShareResult result);

/// Called once when the sheet closes, with the result and the identifier of
/// the app the player picked (may be empty).
using ShareCallback = std::function<void(ShareResult result, const std::string& app)>;

/// One share request as it was built.
struct ShareRequest {
    std::vector<std::filesystem::path> files;  ///< files offered, in the order added
    std::string subject;                       ///< subject line
    std::string text;                          ///< body text
    std::string link;                          ///< the address shared with the text
    ShareCallback onResult;                    ///< called once when the sheet closes (may be empty)
    std::vector<std::string> steps;            ///< the builder calls in the order made ("addFile", …)
};

class ShareSheet;

/// Builds one share request step by step, then `open`s the sheet with it.
/// Made by `ShareSheet::request`; use it within the call that made it.
class ShareBuilder {
public:
    /// An empty request for `sheet`, which must outlive the builder.
    explicit ShareBuilder(ShareSheet& sheet) : sheet_(&sheet) {}
    /// Offers the file at `path` (no type given: the sheet infers it from the name).
    ShareBuilder& addFile(std::filesystem::path path);
    /// Sets the subject line.
    ShareBuilder& setSubject(std::string subject);
    /// Sets the body text.
    ShareBuilder& setText(std::string text);
    /// Sets the link shared with the text.
    ShareBuilder& setLink(std::string link);
    /// Sets the callback for the sheet's result.
    ShareBuilder& setCallback(ShareCallback onResult);
    /// Hands the request to the sheet, which shows it; the builder is spent.
    void open();

private:
    ShareSheet* sheet_;
    ShareRequest request_;
    bool opened_ = false;
};

/// The system share sheet. Owned by the Engine; main loop only. The native
/// sheet runs outside the game and its result comes back later through the
/// request's callback, delivered from `tick` on the main loop.
class ShareSheet {
public:
    /// Ends the sheet; results still pending are dropped uncalled.
    virtual ~ShareSheet() = default;
    /// A new request for this sheet.
    [[nodiscard]] ShareBuilder request() { return ShareBuilder(*this); }
    /// Shows the sheet for `request`.
    virtual void open(ShareRequest request) = 0;
    /// Once per frame on the main loop: delivers results of sheets that closed.
    virtual void tick() {}
};

/// The headless share sheet: records every request in the order opened and
/// lets tests deliver a result. With `setAutoResult`, every open sheet closes
/// with that result on the next tick (headless runs).
class RecordingShare final : public ShareSheet {
public:
    void open(ShareRequest request) override;  ///< records the request as open
    void tick() override;                      ///< closes open sheets with the auto result, if one is set

    /// Every request opened, in order.
    const std::vector<ShareRequest>& requests() const { return requests_; }
    /// Closes request `index` with `result` and `app`, calling its callback now.
    /// False if there is no such request or it was already closed.
    bool deliver(size_t index, ShareResult result, const std::string& app = "");
    /// Requests opened and not yet closed.
    int openCount() const;
    /// A result for every sheet to close with on the next tick; nullopt keeps sheets open.
    void setAutoResult(std::optional<ShareResult> result, std::string app = "");

private:
    std::vector<ShareRequest> requests_;
    std::vector<bool> closed_;
    std::optional<ShareResult> autoResult_;
    std::string autoApp_;
};

}  // namespace bw
