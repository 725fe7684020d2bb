/*
 * Gives the game a cache folder, file writes, PNG screenshots and an answer about internet
 * reachability. A screenshot goes through a Device in a fixed order: name check, capture,
 * encoding, write; the first step that fails ends it with a reason. HeadlessDevice fills those
 * steps with a solid colour image and a folder it creates when first asked for. Reachability is
 * worked out from text and interface records passed in as arguments, and systemReachability
 * gathers these on Linux.
 */
#include "platform/services/device.h"

#include <stb/stb_image_write.h>
#include <unistd.h>
#if defined(__linux__)
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

namespace bw {

std::string_view reachabilityName(Reachability r) {
    switch (r) {
        case Reachability::NotReachable:
            return "NotReachable";
        case Reachability::ViaCarrierData:
            return "ViaCarrierData";
        case Reachability::ViaLocalAreaNetwork:
            return "ViaLocalAreaNetwork";
    }
    return "";
}

bool isPlainFileName(std::string_view name) {
    // Names come from scene data and could come from outside; anything that
    // could climb out of the folder or name another root is refused.
    if (name.find("..") != std::string_view::npos) return false;
    // A view can hold a NUL in its middle, where a system call would cut the path short, so it is
    // refused along with the separators.
    for (char c : name)
        if (c == '/' || c == '\\' || c == ':' || c == '\0') return false;
    return true;
}

std::optional<std::filesystem::path> Device::cacheFile(std::string_view fileName) const {
    // Checked before cacheDir() is called, since that call may create the folder.
    if (!isPlainFileName(fileName)) return std::nullopt;
    return cacheDir() / std::filesystem::path(std::string(fileName));
}

bool Device::writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Buffered bytes may reach the file only on close, so the stream is tested after it; a full
    // disk can show up here first.
    out.close();
    return bool(out);
}

std::vector<uint8_t> encodePng(const RgbImage& image) {
    std::vector<uint8_t> png;
    // The encoder reads width * height * 3 bytes unchecked, so the buffer must match exactly.
    // Widening to size_t first keeps the product from overflowing int.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != size_t(image.width) * size_t(image.height) * 3)
        return png;
    auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<uint8_t>*>(context);
        const auto* bytes = static_cast<const uint8_t*>(data);
        out->insert(out->end(), bytes, bytes + size);
    };
    // Rows are tightly packed, hence a stride of width * 3. On failure any partial output is
    // dropped, because callers take an empty result as the error.
    if (!stbi_write_png_to_func(append, &png, image.width, image.height, 3, image.pixels.data(),
                                image.width * 3))
        png.clear();
    return png;
}

std::optional<std::filesystem::path> saveScreenshot(Device& device, std::string_view fileName,
                                                    std::string& error) {
    // Settled before the capture, so a refused name costs no frame read. `error` is written only
    // on failure.
    std::optional<std::filesystem::path> path = device.cacheFile(fileName);
    if (!path) {
        error = "screenshot name '" + std::string(fileName) + "' is not a plain file name";
        return std::nullopt;
    }
    std::vector<uint8_t> png;
    {
        // The capture is released as soon as it is encoded.
        RgbImage frame = device.captureFrame();
        png = encodePng(frame);
    }
    if (png.empty()) {
        error = "screenshot could not be encoded";
        return std::nullopt;
    }
    if (!device.writeFile(*path, png)) {
        error = "screenshot could not be written to " + path->string();
        return std::nullopt;
    }
    return path;
}

HeadlessDevice::HeadlessDevice(HeadlessDeviceDef def) : def_(std::move(def)) {
    if (def_.cacheDir.empty()) {
        // One folder per device: tests run in parallel processes, and several
        // engines may live in one process.
        static int counter = 0;
        std::error_code ec;
        std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
        if (ec) tmp = ".";
        // Process id plus counter: the first such device in process 4242 gets
        // brickway-cache-4242-1, the next one -2. Only the path is chosen here; cacheDir() creates
        // the folder.
        def_.cacheDir =
            tmp / ("brickway-cache-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        ownsDir_ = true;
    }
}

HeadlessDevice::~HeadlessDevice() {
    // A folder given in the def is never removed, and one that was never made needs no removal.
    // The error_code overload reports failure without throwing out of the destructor.
    if (ownsDir_ && dirMade_) {
        std::error_code ec;
        std::filesystem::remove_all(def_.cacheDir, ec);
    }
}

std::filesystem::path HeadlessDevice::cacheDir() const {
    if (!dirMade_) {
        std::error_code ec;
        std::filesystem::create_directories(def_.cacheDir, ec);
        // A folder that already exists counts as made. After a failure the flag stays false, so
        // the next call tries again; the path is returned either way.
        dirMade_ = !ec;
    }
    return def_.cacheDir;
}

bool HeadlessDevice::writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    if (writesFail_ || !Device::writeFile(path, bytes)) return false;
    written_.push_back(path);
    return true;
}

RgbImage HeadlessDevice::captureFrame() {
    ++captures_;
    RgbImage img;
    // A negative size becomes 0 and gives an empty image, which encodePng turns into an empty
    // result.
    img.width = std::max(0, def_.width);
    img.height = std::max(0, def_.height);
    img.pixels.resize(size_t(img.width) * size_t(img.height) * 3);
    for (size_t i = 0; i < img.pixels.size(); i += 3) {
        img.pixels[i] = def_.frameColor[0];
        img.pixels[i + 1] = def_.frameColor[1];
        img.pixels[i + 2] = def_.frameColor[2];
    }
    return img;
}

void HeadlessDevice::setScreenSize(int width, int height) {
    def_.width = width;
    def_.height = height;
}

namespace {

bool isMobileData(std::string_view name) {
    for (std::string_view prefix : {"wwan", "rmnet", "ccmni"})
        if (name.substr(0, prefix.size()) == prefix) return true;
    return false;
}

// The results point into `text`, which must outlive them. A final newline adds no empty line:
// "a\nb\n" gives "a" and "b".
std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> out;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        out.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return out;
}

std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        // Trailing blanks leave start at the end of the line, and no empty field is added for
        // them.
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// Interfaces carrying a default route that is up. IPv4: "Iface Destination
// Gateway Flags …" with destination 00000000; IPv6: "dest prefixlen src
// srclen next metric refcnt use flags iface" with prefix length 00.
std::vector<std::string> defaultRouteInterfaces(std::string_view ipv4, std::string_view ipv6) {
    constexpr unsigned long kRouteUp = 0x1;
    std::vector<std::string> out;
    for (std::string_view line : lines(ipv4)) {
        const auto f = fields(line);
        // The length test guards the indexing below; the heading line drops out because its second
        // field is not a destination of zeros.
        if (f.size() < 4 || f[1] != "00000000") continue;
        // Flags are hexadecimal without a prefix: "0003" reads as 3, which has the up bit set.
        const unsigned long flags = std::strtoul(std::string(f[3]).c_str(), nullptr, 16);
        if (flags & kRouteUp) out.emplace_back(f[0]);
    }
    for (std::string_view line : lines(ipv6)) {
        const auto f = fields(line);
        if (f.size() < 10 || f[1] != "00" || f[0] != "00000000000000000000000000000000") continue;
        const unsigned long flags = std::strtoul(std::string(f[8]).c_str(), nullptr, 16);
        // The kernel lists an unreachable default (flags with RTF_REJECT) when none is set.
        constexpr unsigned long kReject = 0x200;
        // Flags 00000003 pass, while 00000201 is up but rejecting and is skipped.
        if ((flags & kRouteUp) && !(flags & kReject) && f[9] != "lo") out.emplace_back(f[9]);
    }
    return out;
}

// An unreadable file gives empty text, which later means no routes. Only the Linux branch below
// calls this.
[[maybe_unused]] std::string readSmallFile(const char* path) {
    std::ifstream in(path);
    if (!in) return {};
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text;
}

}  // namespace

Reachability reachabilityFrom(std::string_view ipv4Routes, std::string_view ipv6Routes,
                              const std::vector<NetInterface>& interfaces) {
    Reachability best = Reachability::NotReachable;
    for (const std::string& routed : defaultRouteInterfaces(ipv4Routes, ipv6Routes)) {
        for (const NetInterface& i : interfaces) {
            if (i.name != routed || !i.up || i.loopback || !i.hasAddress) continue;
            // A usable local network wins at once, while carrier data is only remembered. With
            // default routes on both rmnet0 and wlan0 the answer is ViaLocalAreaNetwork, whichever
            // is listed first.
            if (!isMobileData(i.name)) return Reachability::ViaLocalAreaNetwork;
            best = Reachability::ViaCarrierData;
        }
    }
    return best;
}

Reachability systemReachability() {
#if defined(__linux__)
    std::vector<NetInterface> interfaces;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return Reachability::NotReachable;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_name) continue;
        // getifaddrs lists an interface once per address, so entries of the same name are merged
        // into one record.
        auto it = std::find_if(interfaces.begin(), interfaces.end(),
                               [&](const NetInterface& i) { return i.name == a->ifa_name; });
        // Inserting may move the vector's storage, so the iterator is taken anew from insert.
        if (it == interfaces.end()) it = interfaces.insert(interfaces.end(), NetInterface{a->ifa_name});
        it->up = (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING);
        it->loopback = a->ifa_flags & IFF_LOOPBACK;
        // ifa_addr may be null, and other address families appear too. The flag is only ever set,
        // so a later entry cannot undo it.
        if (a->ifa_addr && (a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6))
            it->hasAddress = true;
    }
    // Names were copied into strings above, so the list can go now.
    freeifaddrs(list);
    return reachabilityFrom(readSmallFile("/proc/net/route"), readSmallFile("/proc/net/ipv6_route"),
                            interfaces);
#else
    // Other systems answer through their own device (the phone's, the browser's).
    return Reachability::ViaLocalAreaNetwork;
#endif
}

}  // namespace bw
