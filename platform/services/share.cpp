/*
 * Builds share requests and provides the headless sheet that answers them. ShareBuilder gathers
 * the content and callback into one request, noting each call in its steps, then moves it to the
 * sheet. RecordingShare keeps requests_ and closed_ in step, one entry each per open, so an index
 * means the same share in both. Its sheets close through deliver, called directly or from tick.
 */
#include "platform/services/share.h"

#include <utility>

namespace bw {

std::string_view shareResultName(ShareResult result) {
    switch (result) {
        case ShareResult::Shared:
            return "Shared";
        case ShareResult::NotShared:
            return "NotShared";
        case ShareResult::Unknown:
            return "Unknown";
    }
    return "Unknown";
}

ShareBuilder& ShareBuilder::addFile(std::filesystem::path path) {
    request_.files.push_back(std::move(path));
    request_.steps.push_back("addFile");
    return *this;
}

ShareBuilder& ShareBuilder::setSubject(std::string subject) {
    request_.subject = std::move(subject);
    request_.steps.push_back("setSubject");
    return *this;
}

ShareBuilder& ShareBuilder::setText(std::string text) {
    request_.text = std::move(text);
    request_.steps.push_back("setText");
    return *this;
}

ShareBuilder& ShareBuilder::setLink(std::string link) {
    request_.link = std::move(link);
    request_.steps.push_back("setLink");
    return *this;
}

ShareBuilder& ShareBuilder::setCallback(ShareCallback onResult) {
    request_.onResult = std::move(onResult);
    request_.steps.push_back("setCallback");
    return *this;
}

void ShareBuilder::open() {
    // The first open moves the request away, so a second call has nothing left to send.
    if (opened_) return;
    opened_ = true;
    // Noted before the move, so the sheet receives "open" as the last step.
    request_.steps.push_back("open");
    sheet_->open(std::move(request_));
}

void RecordingShare::open(ShareRequest request) {
    requests_.push_back(std::move(request));
    closed_.push_back(false);
}

bool RecordingShare::deliver(size_t index, ShareResult result, const std::string& app) {
    if (index >= requests_.size() || closed_[index]) return false;
    // Marked before the callback runs, so a callback delivering the same index again gets false
    // and is not called twice.
    closed_[index] = true;
    // Copied out first: the callback may open another share, which moves the list.
    ShareCallback cb = requests_[index].onResult;
    if (cb) cb(result, app);
    return true;
}

int RecordingShare::openCount() const {
    int n = 0;
    // Adds 1 for each sheet not closed: true, false, false gives 2.
    for (bool c : closed_) n += !c;
    return n;
}

void RecordingShare::setAutoResult(std::optional<ShareResult> result, std::string app) {
    autoResult_ = result;
    autoApp_ = std::move(app);
}

void RecordingShare::tick() {
    if (!autoResult_) return;
    // Only the sheets open now: one opened by a callback waits for the next tick.
    const size_t n = requests_.size();
    for (size_t i = 0; i < n; ++i)
        if (!closed_[i]) deliver(i, *autoResult_, autoApp_);
}

}  // namespace bw
