#pragma once
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace bw {

class Node;
class Template;
/// A node template loaded from assets/templates/ (shared, immutable).
using TemplateRef = std::shared_ptr<const Template>;

/// What field loading needs from the loader: nodes by path within the file
/// being loaded, templates by name and assets by type and name. Each returns
/// nullptr and fills `error` when the name resolves to nothing.
class FieldResolver {
public:
    virtual ~FieldResolver() = default;
    virtual Node* resolveNode(std::string_view path, std::string& error) = 0;
    virtual TemplateRef resolveTemplate(std::string_view name, std::string& error) = 0;
    virtual std::shared_ptr<void> resolveAsset(std::type_index type, std::string_view name,
                                               std::string& error) = 0;
};

/// Reads one value of type M from JSON. Specialised for every field type the
/// scene files support; returns false with a reason in `error`.
template <class M, class Enable = void>
struct FieldCodec;

/// The interval every number of a field's value must lie in: the number
/// itself, each component of a vector, each entry of a list (objects inside
/// a list are structs whose own fields carry their own ranges). Scene data
/// never needs numbers beyond a million, and a value past what the engine can
/// simulate or allocate is a fault of the file, so fields that must stay
/// smaller say so with `.range(min, max)` where they are declared.
struct FieldRange {
    double min = -1e6;
    double max = 1e6;
};

namespace detail {
/// Checks every number in `j` against `range`; false with a reason in `error`.
bool checkRange(const nlohmann::json& j, const FieldRange& range, std::string& error);
}  // namespace detail

/// A named, typed field of a struct or component, loaded from JSON.
template <class S>
struct FieldOf {
    std::string name;
    FieldRange range;
    std::function<bool(S&, const nlohmann::json&, FieldResolver&, std::string&)> read;
    /// Checks the numbers of `j` against `range`, then reads the value into `s`.
    bool load(S& s, const nlohmann::json& j, FieldResolver& r, std::string& error) const {
        return detail::checkRange(j, range, error) && read(s, j, r, error);
    }
};

/// Collects the fields of a plain struct (e.g. a list entry inside a component).
template <class S>
class StructBuilder {
public:
    template <class M>
    StructBuilder& field(std::string name, M S::*member) {
        fields.push_back({std::move(name), FieldRange{},
                          [member](S& s, const nlohmann::json& j, FieldResolver& r, std::string& e) {
                              return FieldCodec<M>::load(s.*member, j, r, e);
                          }});
        return *this;
    }
    /// Narrows (or widens) the interval the last declared field's numbers must lie in.
    StructBuilder& range(double min, double max) {
        fields.back().range = {min, max};
        return *this;
    }
    std::vector<FieldOf<S>> fields;
};

/// A parameterless operation callable by name (delayed calls, buttons).
struct OperationInfo {
    std::string name;
    std::function<void(Component&)> call;
};

/// Registry entry of one component type.
struct TypeInfo {
    std::string name;
    std::type_index id{typeid(void)};
    std::function<std::unique_ptr<Component>()> make;
    std::vector<FieldOf<Component>> fields;
    std::vector<OperationInfo> operations;
    bool hasUpdate = false;
    bool hasFixedUpdate = false;
    bool hasTriggerEnter = false;
    /// The field or operation with this exact name, or nullptr.
    const FieldOf<Component>* field(std::string_view n) const;
    const OperationInfo* operation(std::string_view n) const;
};

/// Describes a component type T for the registry. Component classes have
/// `static void describe(TypeBuilder<T>&)` which names the type, its scene-data
/// fields (in declared order) and its named operations.
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}
    TypeBuilder& name(std::string n) {
        info_.name = std::move(n);
        return *this;
    }
    template <class M>
    TypeBuilder& field(std::string n, M T::*member) {
        info_.fields.push_back(
            {std::move(n), FieldRange{},
             [member](Component& c, const nlohmann::json& j, FieldResolver& r, std::string& e) {
                 return FieldCodec<M>::load(static_cast<T&>(c).*member, j, r, e);
             }});
        return *this;
    }
    /// A field of a struct the component holds as member `part`, under the
    /// component's own name for it: `.field("speed", &Runner::stack, &Stack::speed)`.
    template <class P, class M>
    TypeBuilder& field(std::string n, P T::*part, M P::*member) {
        info_.fields.push_back(
            {std::move(n), FieldRange{},
             [part, member](Component& c, const nlohmann::json& j, FieldResolver& r, std::string& e) {
                 return FieldCodec<M>::load((static_cast<T&>(c).*part).*member, j, r, e);
             }});
        return *this;
    }
    /// Narrows (or widens) the interval the last declared field's numbers must
    /// lie in: `.field("mass", &Rigidbody::mass).range(0, 1e4)`.
    TypeBuilder& range(double min, double max) {
        info_.fields.back().range = {min, max};
        return *this;
    }
    TypeBuilder& operation(std::string n, void (T::*fn)()) {
        info_.operations.push_back({std::move(n), [fn](Component& c) { (static_cast<T&>(c).*fn)(); }});
        return *this;
    }

private:
    TypeInfo& info_;
};

/// All component types known to the engine, by name and by C++ type.
/// Registration is explicit: `registry.add<T>()` calls `T::describe`.
class TypeRegistry {
public:
    template <class T>
    const TypeInfo& add() {
        static_assert(std::is_base_of_v<Component, T>);
        auto it = byType_.find(typeid(T));
        if (it != byType_.end()) return *it->second;
        auto info = std::make_unique<TypeInfo>();
        info->id = typeid(T);
        info->make = [] { return std::unique_ptr<Component>(new T()); };
        // A hook counts as used when the class (not Component) declares it,
        // so the loop skips the many components that never update.
        info->hasUpdate = !std::is_same_v<decltype(&T::update), void (Component::*)()>;
        info->hasFixedUpdate = !std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()>;
        info->hasTriggerEnter = !std::is_same_v<decltype(&T::onTriggerEnter), void (Component::*)(Collider&)>;
        TypeBuilder<T> b(*info);
        T::describe(b);
        BW_ASSERT(!info->name.empty(), "component type registered without a name");
        TypeInfo& ref = *info;
        byName_[ref.name] = &ref;
        byType_[typeid(T)] = &ref;
        owned_.push_back(std::move(info));
        return ref;
    }
    /// The type registered under `name`, or nullptr.
    const TypeInfo* find(std::string_view name) const;
    /// The entry of C++ type T; T must be registered.
    template <class T>
    const TypeInfo& of() const {
        auto it = byType_.find(typeid(T));
        BW_ASSERT(it != byType_.end(), "component type not registered");
        return *it->second;
    }

private:
    std::vector<std::unique_ptr<TypeInfo>> owned_;
    std::map<std::string, TypeInfo*, std::less<>> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
};

}  // namespace bw

#include "platform/core/field_codecs.h"
