#pragma once
#include <string>
#include <vector>

#include "platform/core/node.h"
#include "platform/core/type_registry.h"
#include "platform/engine/engine.h"
#include "platform/physics/collider.h"

namespace bw::test {

/// A component that writes every call it gets into a shared journal as
/// "label:hook", so tests can check the order of the lifecycle.
class Recorder final : public Component {
public:
    std::string label;
    float waitFor = 2;

    static std::vector<std::string>& journal() {
        static std::vector<std::string> j;
        return j;
    }
    static void describe(TypeBuilder<Recorder>& b) {
        b.name("Recorder")
            .field("label", &Recorder::label)
            .field("waitFor", &Recorder::waitFor)
            .operation("Ping", &Recorder::Ping)
            .operation("StartWait", &Recorder::StartWait);
    }
    void awake() override { note("awake"); }
    void start() override { note("start"); }
    void update() override { note("update"); }
    void fixedUpdate() override { note("fixed"); }
    void onTriggerEnter(Collider& other) override { note("enter " + other.node().name()); }
    void onDestroy() override { note("destroy"); }
    void Ping() { note("ping"); }
    void StartWait() { startRoutine(waitThenNote(waitFor)); }

    Routine waitThenNote(double s) {
        note("wait begins");
        co_await waitSeconds(s);
        note("wait ends");
    }
    void note(const std::string& what) { journal().push_back(label + ":" + what); }
};

}  // namespace bw::test

namespace bw::test {

/// Holds references of every kind scene files can express.
class RefHolder final : public Component {
public:
    Ref<Node> target;
    Ref<Recorder> recorder;
    TemplateRef spawn;
    std::vector<Ref<Node>> points;
    static void describe(TypeBuilder<RefHolder>& b) {
        b.name("RefHolder")
            .field("target", &RefHolder::target)
            .field("recorder", &RefHolder::recorder)
            .field("spawn", &RefHolder::spawn)
            .field("points", &RefHolder::points);
    }
};

/// Reads the first two of its `ends`, as a runner reads its bridge points.
class EndPair final : public Component {
public:
    std::vector<Ref<Node>> ends;
    std::vector<Ref<Node>> extra;  ///< indexed by nothing
    static void describe(TypeBuilder<EndPair>& b) {
        b.name("EndPair").field("ends", &EndPair::ends).minCount(2).field("extra", &EndPair::extra);
    }
};

/// Registers the test components; call before opening fixture scenes.
inline void registerTestTypes(TypeRegistry& types) {
    types.add<Recorder>();
    types.add<RefHolder>();
    types.add<EndPair>();
}

}  // namespace bw::test
