#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/assert.h"
#include "platform/core/assets.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/ref.h"
#include "platform/core/time.h"
#include "platform/core/type_registry.h"

namespace bw {

class Engine;
class Component;
class World;

/// Settings a context is created with.
struct ContextDef {
    uint64_t seed = 1;    ///< seed of the one random source
    std::string logFile;  ///< extra log file (empty: stderr only)
};

/// What every module of one engine shares: the world, game time, the random
/// source, the log, the type registry, the asset library, and the modules'
/// services by type. A module finds another module's service here
/// (`get<PhysicsWorld>()`) without including the composition root, so the core
/// stands on nothing but itself. Owned by the Engine (platform/engine), which
/// provides the services and runs the frames.
class Context {
public:
    explicit Context(const ContextDef& def = {});
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    World& world() { return *world_; }
    const Time& time() const { return time_; }
    Random& random() { return random_; }
    Log& log() { return *log_; }
    TypeRegistry& types() { return types_; }
    AssetLibrary& assets() { return assets_; }

    /// The service of type T that a module provided, or null.
    template <class T>
    T* find() const {
        const size_t slot = slotOf<T>();
        return slot < services_.size() ? static_cast<T*>(services_[slot]) : nullptr;
    }
    /// The service of type T; a loud failure when none was provided.
    template <class T>
    T& get() const {
        T* s = find<T>();
        BW_ASSERT(s, "no service of this type was provided to the engine");
        return *s;
    }
    /// Makes `service` (not owned; it must outlive its use, or be replaced or
    /// withdrawn with null first) the one of type T.
    template <class T>
    void provide(T* service) {
        const size_t slot = slotOf<T>();
        if (slot >= services_.size()) services_.resize(slot + 1, nullptr);
        services_[slot] = service;
    }

    /// The engine that composed this context. Only the composition root and
    /// the game know its definition (platform/engine/engine.h).
    Engine& engine() const {
        BW_ASSERT(engine_, "the context belongs to no engine");
        return *engine_;
    }

    /// The registered single instance in `slot` (see single_instance.h).
    Component* singleInstance(size_t slot) const;
    /// Registers `c` (or clears the slot with null) as the single instance in `slot`.
    void setSingleInstance(size_t slot, Component* c);

    /// The context whose single instances the game's static fields read on
    /// this thread: the one of the innermost open `ContextScope` (the engine
    /// opens one around every frame and scene load), null outside any.
    static Context* current();
    /// A new slot for a single instance (one per static field of the game).
    static size_t newSingleSlot();

    // --- for the composition root ---
    Time& mutableTime() { return time_; }
    void bindEngine(Engine* engine) { engine_ = engine; }
    /// Ends the world's components now, while the services they use still exist.
    void closeWorld();

private:
    template <class T>
    static size_t slotOf() {
        static const size_t slot = nextSlot();
        return slot;
    }
    static size_t nextSlot();

    friend class ContextScope;
    Time time_;
    Random random_;
    std::unique_ptr<Log> log_;
    TypeRegistry types_;
    AssetLibrary assets_;
    std::vector<void*> services_;
    std::vector<Ref<Component>> singles_;
    Engine* engine_ = nullptr;
    std::unique_ptr<World> world_;
};

/// Makes `context` the current one on this thread for the scope's lifetime:
/// the engine wraps every frame and scene load in one, so two engines can take
/// turns in one thread.
class ContextScope {
public:
    explicit ContextScope(Context& context);
    ~ContextScope();
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

private:
    Context* saved_;
};

}  // namespace bw
