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

template <class M>
struct ListOf : std::false_type {};
template <class T>
struct ListOf<std::vector<T>> : std::true_type {
    using Entry = T;
};
template <class T, size_t N>
struct ListOf<std::array<T, N>> : std::true_type {};

/// Whether a list entry holds something: a reference or pointer that names
/// nothing does not.
template <class T>
bool isSet(const T&) {
    return true;
}
template <class T>
bool isSet(const Ref<T>& r) {
    return r.get() != nullptr;
}
template <class T>
bool isSet(const std::shared_ptr<T>& p) {
    return p != nullptr;
}

/// How many entries from the first on hold something.
template <class T>
size_t entriesSet(const std::vector<T>& list) {
    size_t n = 0;
    while (n < list.size() && isSet(list[n])) ++n;
    return n;
}
}  // namespace detail

/// A named, typed field of a struct or component, loaded from JSON.
template <class S>
struct FieldOf {
    std::string name;
    FieldRange range;
    std::function<bool(S&, const nlohmann::json&, FieldResolver&, std::string&)> read;
    /// A list (an array in the file): scene sweeps cut these.
    bool list = false;
    /// Given by scene files but read by no code: kept only so the files load
    /// as written (`TypeRegistry::keepUnread`).
    bool unread = false;
    /// For a list its code indexes: the fewest entries, each set, the loader
    /// lets a component have (`.minCount(n)`), and how many it has, counted
    /// from the first up to one that is unset.
    size_t minCount = 0;
    std::function<size_t(const S&)> entriesSet;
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
    StructBuilder& field(std::string_view n, M S::*member) {
        FieldOf<S>& f = fields.emplace_back();
        f.name = std::string(n);
        f.read = [member](S& s, const nlohmann::json& j, FieldResolver& r, std::string& e) {
            return FieldCodec<M>::load(s.*member, j, r, e);
        };
        f.list = detail::ListOf<M>::value;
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
    std::vector<size_t> counted;  ///< the fields with a minCount, by index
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
        FieldOf<Component>& f = info_.fields.emplace_back();
        f.name = std::move(n);
        f.read = [member](Component& c, const nlohmann::json& j, FieldResolver& r, std::string& e) {
            return FieldCodec<M>::load(static_cast<T&>(c).*member, j, r, e);
        };
        f.list = detail::ListOf<M>::value;
        if constexpr (requires { typename detail::ListOf<M>::Entry; })
            f.entriesSet = [member](const Component& c) {
                return detail::entriesSet(static_cast<const T&>(c).*member);
            };
        return *this;
    }
    /// The last declared field is a list the component's code indexes up to
    /// entry n - 1: a component whose list has fewer entries, or an unset one
    /// among them, is a LoadError of the file that made it, whether the file
    /// gives the list or leaves it out. `.field("bridgePos", &Runner::bridgePos).minCount(2)`.
    TypeBuilder& minCount(size_t n) {
        FieldOf<Component>& f = info_.fields.back();
        BW_ASSERT(f.entriesSet, "minCount is for a field that is a std::vector");
        f.minCount = n;
        info_.counted.push_back(info_.fields.size() - 1);
        return *this;
    }
    /// A field of a struct the component holds as member `part`, under the
    /// component's own name for it: `.field("speed", &Runner::stack, &Stack::speed)`.
    template <class P, class M>
    TypeBuilder& field(std::string n, P T::*part, M P::*member) {
        FieldOf<Component>& f = info_.fields.emplace_back();
        f.name = std::move(n);
        f.read = [part, member](Component& c, const nlohmann::json& j, FieldResolver& r, std::string& e) {
            return FieldCodec<M>::load((static_cast<T&>(c).*part).*member, j, r, e);
        };
        f.list = detail::ListOf<M>::value;
        if constexpr (requires { typename detail::ListOf<M>::Entry; })
            f.entriesSet = [part, member](const Component& c) {
                return detail::entriesSet((static_cast<const T&>(c).*part).*member);
            };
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
    /// Names `field` of the registered type `type` as one scene files give and
    /// no code reads, kept only so the files load as written. A field the type
    /// declares is still read (and checked) into its member; one it does not
    /// is accepted with any value and dropped.
    void keepUnread(std::string_view type, std::string_view field);
    /// The type registered under `name`, or nullptr.
    const TypeInfo* find(std::string_view name) const;
    /// Every registered type, by name.
    std::vector<const TypeInfo*> all() const;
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
