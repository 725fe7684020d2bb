/*
 * Keeps an animator's named parameters: it declares them from the controller, writes and reads
 * them, and counts the writes. Setters and resetTrigger go through writable, which creates a
 * missing name and refuses a wrong kind. Value getters go through readable, which refuses a wrong
 * kind too but creates nothing. The counters are looked up by name alone, whatever the parameter's
 * kind.
 */
#include "platform/anim/animator.h"

#include <fmt/format.h>

#include "platform/core/context.h"
#include "platform/core/node.h"
#include "platform/core/world.h"

namespace bw {

namespace {
const char* kindName(AnimatorParameterKind k) {
    switch (k) {
        case AnimatorParameterKind::Float:
            return "float";
        case AnimatorParameterKind::Bool:
            return "bool";
        case AnimatorParameterKind::Trigger:
            return "trigger";
    }
    return "?";
}
}  // namespace

void Animator::describe(TypeBuilder<Animator>& b) {
    b.name("Animator")
        .field("controller", &Animator::controller_)
        .field("speed", &Animator::speed)
        .range(-100, 100);
}

void Animator::awake() {
    declare();
}

// A parameter that already exists keeps its value, kind and counts, so a value written before the
// controller declares the name is not overwritten by the default. Declaring again therefore adds
// only the missing names.
void Animator::declare() {
    if (!controller_) return;
    for (const AnimatorParameterDef& d : controller_->parameters) {
        if (const Parameter* p = find(d.name)) {
            if (p->kind != d.kind)
                warnOnce(*p, fmt::format("is a {} here but the controller declares a {}", kindName(p->kind),
                                         kindName(d.kind)));
            continue;
        }
        Parameter p{d.name, d.kind};
        p.number = d.defaultFloat;
        // A trigger starts unset even if its definition has `defaultBool` true.
        p.flag = d.kind == AnimatorParameterKind::Bool && d.defaultBool;
        params_.push_back(std::move(p));
    }
}

const Animator::Parameter* Animator::find(std::string_view name) const {
    for (const Parameter& p : params_)
        if (p.name == name) return &p;
    return nullptr;
}

Animator::Parameter* Animator::find(std::string_view name) {
    for (Parameter& p : params_)
        if (p.name == name) return &p;
    return nullptr;
}

// The returned pointer holds only until the next parameter is added, because growing `params_` can
// move its elements.
Animator::Parameter* Animator::writable(std::string_view name, AnimatorParameterKind kind) {
    Parameter* p = find(name);
    if (!p) {
        params_.push_back(Parameter{std::string(name), kind});
        p = &params_.back();
        if (controller_) warnOnce(*p, fmt::format("is not declared by controller '{}'", controller_->name));
    }
    if (p->kind != kind) {
        warnOnce(*p, fmt::format("is a {}, not a {}; ignored", kindName(p->kind), kindName(kind)));
        return nullptr;
    }
    // Counted only after the kind check, so a refused write leaves all the counters as they were.
    ++p->writes;
    return p;
}

// A missing name gives nullptr without a warning; only a kind mismatch is logged.
const Animator::Parameter* Animator::readable(std::string_view name, AnimatorParameterKind kind) const {
    const Parameter* p = find(name);
    if (p && p->kind != kind) {
        warnOnce(*p, fmt::format("is a {}, read as a {}", kindName(p->kind), kindName(kind)));
        return nullptr;
    }
    return p;
}

// The flag is shared by all causes: a parameter already reported as undeclared logs nothing when
// it is later used as the wrong kind.
void Animator::warnOnce(const Parameter& p, std::string_view text) const {
    if (p.warned) return;
    p.warned = true;
    warn(fmt::format("parameter '{}' {}", p.name, text));
}

void Animator::warn(std::string_view text) const {
    context().log().warn(fmt::format("Animator on '{}': {}", node().path(), text));
}

void Animator::setFloat(std::string_view name, float value) {
    if (Parameter* p = writable(name, AnimatorParameterKind::Float)) {
        // The comparison adds 1 or 0 and must come before the assignment, which would make both
        // sides equal.
        p->changes += p->number != value;
        p->number = value;
    }
}

void Animator::setBool(std::string_view name, bool value) {
    if (Parameter* p = writable(name, AnimatorParameterKind::Bool)) {
        p->changes += p->flag != value;
        p->flag = value;
    }
}

// Two calls in a row on an unset trigger give 2 writes and 2 fires but 1 change, as the second
// finds the flag already set.
void Animator::setTrigger(std::string_view name) {
    if (Parameter* p = writable(name, AnimatorParameterKind::Trigger)) {
        p->changes += !p->flag;
        p->flag = true;
        ++p->fires;
    }
}

void Animator::resetTrigger(std::string_view name) {
    if (Parameter* p = writable(name, AnimatorParameterKind::Trigger)) {
        p->changes += p->flag;
        p->flag = false;
    }
}

float Animator::getFloat(std::string_view name) const {
    const Parameter* p = readable(name, AnimatorParameterKind::Float);
    return p ? p->number : 0.f;
}

bool Animator::getBool(std::string_view name) const {
    const Parameter* p = readable(name, AnimatorParameterKind::Bool);
    return p && p->flag;
}

bool Animator::isTriggerSet(std::string_view name) const {
    const Parameter* p = readable(name, AnimatorParameterKind::Trigger);
    return p && p->flag;
}

int Animator::triggerCount(std::string_view name) const {
    const Parameter* p = find(name);
    return p ? p->fires : 0;
}

int Animator::writeCount(std::string_view name) const {
    const Parameter* p = find(name);
    return p ? p->writes : 0;
}

int Animator::changeCount(std::string_view name) const {
    const Parameter* p = find(name);
    return p ? p->changes : 0;
}

}  // namespace bw
