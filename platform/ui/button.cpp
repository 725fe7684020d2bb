/*
 * Finds the button under a screen point and runs the operation bound to it. buttonAt takes the
 * last hit across the canvases as the topmost element, then climbs from it towards the canvas
 * until it meets a Button. It ignores interactable, which click checks for itself. Hit tests read
 * the rectangles cached by the layout pass, so they are as fresh as the last layoutCanvases call.
 */
#include "platform/ui/button.h"

#include "platform/core/context.h"
#include "platform/core/node.h"
#include "platform/core/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace bw {

void Button::describe(TypeBuilder<Button>& b) {
    b.name("Button")
        .field("target", &Button::target)
        .field("operation", &Button::operation)
        .field("interactable", &Button::interactable)
        .field("hideOnClick", &Button::hideOnClick);
}

bool Button::click() {
    if (!interactable || !isActiveAndEnabled()) return false;
    Node* to = target.get();
    if (to) {
        for (const auto& c : to->components()) {
            if (c->isRemoved()) continue;
            if (const OperationInfo* op = c->type().operation(operation)) {
                // The target's activity does not matter: a binding is a direct
                // call, as code calling the operation would make.
                op->call(*c);
                // Reached only after an operation has run, so a press whose binding fails leaves
                // the button showing.
                if (hideOnClick) node().setActive(false);
                return true;
            }
        }
    }
    context().log().warn("Button " + node().path() + ": no operation '" + operation + "' on " +
                         (to ? to->path() : std::string("a missing target")));
    return false;
}

namespace {

bool catchesPresses(const Node& n) {
    if (n.getComponent<Button>()) return true;
    if (const Image* img = n.getComponent<Image>(); img && img->raycastTarget) return true;
    if (const Text* txt = n.getComponent<Text>(); txt && txt->raycastTarget) return true;
    return false;
}

// Depth first in draw order: a parent is drawn before its children and a
// sibling before the later ones, so the last hit is the topmost.
void findTopmost(Node& n, Vec2 p, Node*& top) {
    if (!n.activeInHierarchy()) return;
    if (const RectTransform* rt = n.getComponent<RectTransform>())
        if (rt->rect().contains(p) && catchesPresses(n)) top = &n;
    // Children are searched even when the point misses this node's rectangle, because they may
    // reach outside it.
    for (const auto& ch : n.children()) findTopmost(*ch, p, top);
}

}  // namespace

Button* buttonAt(World& world, Vec2 screenPoint) {
    Node* top = nullptr;
    Node* topCanvas = nullptr;
    for (Canvas* canvas : canvasesInDrawOrder(world)) {
        if (!canvas->node().activeInHierarchy()) continue;
        Node* hit = nullptr;
        for (const auto& ch : canvas->node().children()) findTopmost(*ch, screenPoint, hit);
        if (hit) {
            // Later canvases draw on top, so their hits win: with hits at sorting orders 0 and 5,
            // the one at 5 stays.
            top = hit;
            topCanvas = &canvas->node();
        }
    }
    for (Node* n = top; n; n = n->parent()) {
        if (Button* b = n->getComponent<Button>(); b && !b->isRemoved()) return b;
        // Checked after the canvas node's own Button, so that one can still answer but nothing
        // above the canvas can.
        if (n == topCanvas) break;
    }
    return nullptr;
}

}  // namespace bw
