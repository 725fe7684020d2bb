// Reachability from the OS's route tables and interface list, as the window's
// device reads them on Linux. Nothing is sent: a default route on a live
// interface is enough, and an interface without one is not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/services/device.h"

namespace bw {
namespace {

// Feeds made-up route tables and interface lists to reachabilityFrom() and compares its verdict.
// The texts follow the layout of Linux's /proc/net/route and /proc/net/ipv6_route. A default route
// names an interface, which must then be found in the list, up and with an address; its kind
// decides between local network and carrier data. A last test asks the real system.
const char* kHeader = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

std::string route4(const std::string& iface, const std::string& dest, const std::string& flags) {
    return iface + "\t" + dest + "\t0101A8C0\t" + flags + "\t0\t0\t100\t00000000\t0\t0\t0\n";
}

TEST(Reachability, ADefaultRouteOnALiveInterfaceWithAnAddressIsReachable) {
    // The three flags are, in order: up, loopback, has an address.
    const NetInterface lo{"lo", true, true, true};
    const NetInterface eth{"eth0", true, false, true};
    const NetInterface wlanDown{"wlan0", false, false, true};
    const NetInterface ethBare{"eth0", true, false, false};
    const NetInterface wwan{"wwan0", true, false, true};
    // Flags 0003 combine up (1) and gateway (2). The later case with 0002 lacks the up bit and
    // must not count.
    const std::string defaultEth = kHeader + route4("eth0", "00000000", "0003");
    const std::string localOnly = kHeader + route4("eth0", "0001A8C0", "0001");
    const std::string v6Default =
        "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
        "fe800000000000000000000000000001 00000400 00000001 00000000 00450003     eth0\n";
    // Its destination is all zeros like a real default, but it points at loopback and its flags
    // 00200200 lack the up bit.
    const std::string v6Unreachable =
        "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
        "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200       lo\n";
    const struct {
        const char* what;
        std::string v4, v6;
        std::vector<NetInterface> ifs;
        Reachability expected;
    } cases[] = {
        {"wired with a default route", defaultEth, "", {lo, eth}, Reachability::ViaLocalAreaNetwork},
        {"flight mode: only loopback", defaultEth, "", {lo}, Reachability::NotReachable},
        {"no default route, only the local net", localOnly, "", {lo, eth}, Reachability::NotReachable},
        {"the routed interface is down",
         kHeader + route4("wlan0", "00000000", "0003"),
         "",
         {lo, wlanDown},
         Reachability::NotReachable},
        {"up but without an address", defaultEth, "", {lo, ethBare}, Reachability::NotReachable},
        {"a route that is not up",
         kHeader + route4("eth0", "00000000", "0002"),
         "",
         {lo, eth},
         Reachability::NotReachable},
        {"IPv6 only", kHeader, v6Default, {lo, eth}, Reachability::ViaLocalAreaNetwork},
        {"the kernel's unreachable IPv6 default",
         kHeader,
         v6Unreachable,
         {lo, eth},
         Reachability::NotReachable},
        {"mobile data",
         kHeader + route4("wwan0", "00000000", "0003"),
         "",
         {lo, wwan},
         Reachability::ViaCarrierData},
        {"nothing readable", "", "", {}, Reachability::NotReachable},
    };
    for (const auto& c : cases) EXPECT_EQ(reachabilityFrom(c.v4, c.v6, c.ifs), c.expected) << c.what;
}

TEST(Reachability, ThisMachineAnswersWithoutFailing) {
    // The answer depends on the machine running the test, so only the presence of a name is
    // checked.
    const Reachability r = systemReachability();
    EXPECT_FALSE(reachabilityName(r).empty());
}

}  // namespace
}  // namespace bw
