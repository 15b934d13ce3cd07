/*
 * Applies layout and turns touches and the mouse into pointer calls on interface objects.
 * PointerDown raycasts the draw list from the top and records in m_pointers which objects take the
 * press and the drag; later moves and the release go to those recorded objects, whatever lies
 * under the pointer by then. Click, Press and Release feed the same functions from code. Handlers
 * can run arbitrary code, including calls back into this system, so pointer state is updated
 * before they are called.
 */
#include "platform/ui/ui_system.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/pointer.h"
#include "platform/ui/rect_transform.h"

namespace engine {
namespace {

enum class HandlerKind { Press, Drag };

bool Handles(const Component* c, HandlerKind kind) {
    const auto* h = dynamic_cast<const PointerHandler*>(c);
    if (!h || !c->isActiveAndEnabled()) return false;
    return kind == HandlerKind::Press ? h->HandlesPress() : h->HandlesDrag();
}

// Climbs from the object to its parents and returns the nearest one that qualifies, so pressing a
// label inside a button finds the button. Press and drag are looked up separately and may end at
// different objects, such as a button and the scrolling list around it.
GameObject* FindHandler(GameObject* from, HandlerKind kind) {
    for (GameObject* o = from; o;) {
        for (const auto& c : o->components())
            if (Handles(c.get(), kind)) return o;
        const Transform* p = o->transform().parent();
        o = p ? p->gameObject() : nullptr;
    }
    return nullptr;
}

// Calls `fn` on the pointer handlers of the object, re-checking each after every call (a handler may
// destroy or hide things). `activeOnly` false reaches handlers that were hidden meanwhile (releases).
template <class Fn> void Deliver(GameObject* object, HandlerKind kind, bool activeOnly, Fn&& fn) {
    if (!object) return;
    // Targets are gathered before the first call because a handler may change the object's
    // component list.
    std::vector<Ref<Component>> targets;
    for (const auto& c : object->components()) {
        const auto* h = dynamic_cast<const PointerHandler*>(c.get());
        if (!h || (kind == HandlerKind::Press ? !h->HandlesPress() : !h->HandlesDrag())) continue;
        if (activeOnly && !c->isActiveAndEnabled()) continue;
        targets.emplace_back(c.get());
    }
    for (const Ref<Component>& ref : targets) {
        Component* c = ref.get();
        if (!c || (activeOnly && !c->isActiveAndEnabled())) continue;
        // The cast cannot give null: only components that passed it above were gathered.
        fn(*dynamic_cast<PointerHandler*>(c));
    }
}

// Appends an object's graphics before those of its children, so later entries lie on top of
// earlier ones. An inactive object or a disabled canvas cuts off its whole branch. A nested canvas
// keeps its place in the hierarchy; its sortingOrder is not consulted here.
void Collect(GameObject* o, std::vector<Graphic*>& out) {
    if (!o->activeInHierarchy()) return;
    if (const Canvas* c = o->GetComponent<Canvas>(); c && !c->enabled()) return;
    for (const auto& comp : o->components())
        if (auto* g = dynamic_cast<Graphic*>(comp.get()); g && g->isActiveAndEnabled()) out.push_back(g);
    for (GameObject* child : o->transform().children()) Collect(child, out);
}

} // namespace

// For "Menu/Panel/Close" the root must be named "Menu", and "Panel/Close" is looked up below it.
// The active scene is searched before the persistent one. A root with the right name but without
// the rest of the path does not end the search; the next root of that name is tried.
GameObject* FindObjectByPath(World& world, std::string_view path) {
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (Scene* scene : {&world.activeScene(), &world.persistentScene()}) {
        for (GameObject* root : scene->rootObjects()) {
            if (root->name() != first) continue;
            if (slash == std::string_view::npos) return root;
            if (Transform* t = root->transform().Find(path.substr(slash + 1))) return t->gameObject();
        }
    }
    return nullptr;
}

UISystem* UISystem::Find() {
    World* w = World::Current();
    return w ? w->GetSystem<UISystem>() : nullptr;
}

void UISystem::Track(Canvas* canvas) { m_canvases.Add(canvas); }
void UISystem::Track(LayoutGroup* group) { m_layouts.Add(group); }

// Picks up canvases and layout groups that are already active and enabled, adding to the same
// collections that Track fills. The m_swept flag keeps the full walk over the scene from being
// repeated.
void UISystem::SweepScene() const {
    m_swept = true;
    World* w = World::Current();
    if (!w) return;
    for (GameObject* o : w->allObjects()) {
        for (const auto& c : o->components()) {
            if (!c->isActiveAndEnabled()) continue;
            if (auto* canvas = dynamic_cast<Canvas*>(c.get())) m_canvases.Add(canvas);
            else if (auto* group = dynamic_cast<LayoutGroup*>(c.get())) m_layouts.Add(group);
        }
    }
}

void UISystem::ApplyLayout() {
    if (!m_swept) SweepScene();
    std::vector<LayoutGroup*> groups = m_layouts.Live();
    if (groups.empty()) return;
    ApplyLayoutGroups(groups);
}

void UISystem::FrameBegin(World& world) {
    // Layout runs before the input is handled, and also when readInput is off.
    ApplyLayout();
    if (!readInput) return;
    InputSystem* input = world.GetSystem<InputSystem>();
    if (!input) return;
    input->FrameBegin(world);   // samples once per frame, whichever system asks first
    for (const Touch& t : input->touches()) {
        switch (t.phase) {
        case TouchPhase::Began: PointerDown(t.fingerId, t.position); break;
        case TouchPhase::Moved: PointerMove(t.fingerId, t.position); break;
        case TouchPhase::Stationary: break;
        case TouchPhase::Ended:
            // The release may come at a new position. Moving there first gives a drag its last
            // step, and lets a drag that only now passes the threshold take over before the
            // release is judged as a click.
            PointerMove(t.fingerId, t.position);
            PointerUp(t.fingerId, t.position);
            break;
        case TouchPhase::Canceled: PointerUp(t.fingerId, t.position, true); break;
        }
    }
    // The mouse is one more pointer id, so it shares all the press, drag and click logic with
    // touches.
    constexpr int kMouse = -1;
    const glm::vec2 mouse = input->mousePosition();
    if (input->GetMouseButtonDown(0)) PointerDown(kMouse, mouse);
    else if (input->GetMouseButton(0)) PointerMove(kMouse, mouse);
    // Tested apart from the press above, so a press and release within one frame still gives a
    // full click.
    if (input->GetMouseButtonUp(0)) {
        PointerMove(kMouse, mouse);
        PointerUp(kMouse, mouse);
    }
}

std::vector<Graphic*> UISystem::DrawList() const {
    std::vector<Graphic*> out;
    if (!m_swept) SweepScene();
    std::vector<Canvas*> roots;
    for (Canvas* c : m_canvases.Live())
        if (c->isRootCanvas()) roots.push_back(c);
    std::sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        // Equal sorting orders fall back to the instance id, since std::sort does not keep the
        // order of equal elements and overlapping canvases could otherwise swap.
        return a->GetInstanceID() < b->GetInstanceID();
    });
    for (Canvas* c : roots) Collect(c->gameObject(), out);
    return out;
}

Graphic* UISystem::Raycast(glm::vec2 pixel) const {
    const std::vector<Graphic*> list = DrawList();
    // Walks backwards because the last graphic in the list is the topmost.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->Raycast(pixel)) return *it;
    return nullptr;
}

// The result points into m_pointers and holds only until that list changes, which a handler can
// cause by pressing or releasing.
UISystem::Pointer* UISystem::Find(int id) {
    for (Pointer& p : m_pointers)
        if (p.id == id) return &p;
    return nullptr;
}

void UISystem::PointerDown(int pointerId, glm::vec2 pixel) {
    // A second press with an id that is still down first ends the old one as canceled, keeping one
    // entry per id.
    if (Find(pointerId)) PointerUp(pointerId, pixel, true);
    Pointer p;
    p.id = pointerId;
    p.pressPosition = p.last = pixel;
    if (Graphic* hit = Raycast(pixel)) {
        p.press = FindHandler(hit->gameObject(), HandlerKind::Press);
        p.drag = FindHandler(hit->gameObject(), HandlerKind::Drag);
    }
    // Recorded even when nothing was hit, and before the handlers run, so a handler can already
    // find this pointer. The call below uses the local copy, as the list may change meanwhile.
    m_pointers.push_back(p);
    PointerEventData e{pointerId, pixel, {0.0f, 0.0f}, pixel, false};
    Deliver(p.press.get(), HandlerKind::Press, true, [&](PointerHandler& h) { h.OnPointerDown(e); });
}

void UISystem::PointerMove(int pointerId, glm::vec2 pixel) {
    Pointer* p = Find(pointerId);
    if (!p) return;
    const glm::vec2 delta = pixel - p->last;
    if (delta == glm::vec2(0.0f)) return;
    p->last = pixel;
    GameObject* drag = p->drag.get();
    if (!drag) return;
    const int id = p->id;
    PointerEventData e{id, pixel, delta, p->pressPosition, true};
    if (!p->dragging) {
        const bool sameAsPress = p->press.get() == drag;
        // The distance is measured from the press position, so slow movement adds up: from (100,
        // 100) to (103, 104) counts as 5, however many steps it took. When one object takes both
        // press and drag, the drag starts at the first movement and the press stays eligible for a
        // click.
        if (!sameAsPress && glm::length(pixel - p->pressPosition) < dragThreshold) return;
        p->dragging = true;
        if (!sameAsPress && p->press) {
            // The drag takes the pointer over: the pressed widget is released without a click.
            GameObject* pressed = p->press.get();
            // Cleared before the handler runs, because p may no longer be valid afterwards, and so
            // that PointerUp does not deliver a second OnPointerUp.
            p->press.reset();
            p->eligibleForClick = false;
            Deliver(pressed, HandlerKind::Press, false, [&](PointerHandler& h) { h.OnPointerUp(e); });
        }
        Deliver(drag, HandlerKind::Drag, true, [&](PointerHandler& h) { h.OnBeginDrag(e); });
    }
    Deliver(drag, HandlerKind::Drag, true, [&](PointerHandler& h) { h.OnDrag(e); });
}

GameObject* UISystem::PointerUp(int pointerId, glm::vec2 pixel, bool canceled) {
    Pointer* found = Find(pointerId);
    if (!found) return nullptr;
    const Pointer p = *found;
    // The entry is copied and removed before any handler runs, so a handler may press again with
    // the same id, and a nested release of it finds nothing.
    std::erase_if(m_pointers, [&](const Pointer& q) { return q.id == pointerId; });
    PointerEventData e{pointerId, pixel, pixel - p.last, p.pressPosition, p.dragging};
    GameObject* clicked = nullptr;
    if (GameObject* pressed = p.press.get()) {
        Deliver(pressed, HandlerKind::Press, false, [&](PointerHandler& h) { h.OnPointerUp(e); });
        // The object is asked for again because OnPointerUp may have destroyed it.
        if (!canceled && p.eligibleForClick && p.press.get()) {
            Graphic* hit = Raycast(pixel);
            // A click needs the release to resolve to the same press handler. Releasing over
            // another graphic of the same button counts; sliding off it, or the button being
            // hidden by OnPointerUp, does not.
            if (hit && FindHandler(hit->gameObject(), HandlerKind::Press) == p.press.get()) {
                clicked = p.press.get();
                Deliver(clicked, HandlerKind::Press, true, [&](PointerHandler& h) { h.OnPointerClick(e); });
            }
        }
    }
    // OnEndDrag is sent only if the drag had begun, also on cancel, and it reaches handlers hidden
    // since then.
    if (p.dragging)
        if (GameObject* drag = p.drag.get()) Deliver(drag, HandlerKind::Drag, false, [&](PointerHandler& h) { h.OnEndDrag(e); });
    return clicked;
}

namespace {
bool CentreOf(GameObject* target, glm::vec2& out) {
    if (!target) return false;
    const std::optional<UiLayout> l = ComputeUiLayout(target);
    if (!l) return false;
    out = l->screenRect().center();
    return true;
}
} // namespace

GameObject* UISystem::Click(GameObject* target) {
    glm::vec2 centre;
    if (target && !target->activeInHierarchy()) {
        Log::Warning(fmt::format("UI click: '{}' is hidden", target->name()));
        return nullptr;
    }
    if (!CentreOf(target, centre)) return nullptr;
    // Takes the same route as a real press at the target's centre, so a graphic covering that
    // point receives it instead. The result is the object that was clicked, which may be a parent
    // of the target, or null.
    PointerDown(kTestPointer, centre);
    return PointerUp(kTestPointer, centre);
}

GameObject* UISystem::ClickPath(std::string_view path) {
    World* w = World::Current();
    GameObject* target = w ? FindObjectByPath(*w, path) : nullptr;
    if (!target) {
        Log::Warning(fmt::format("UI click: nothing at '{}'", path));
        return nullptr;
    }
    return Click(target);
}

// Leaves the pointer down until Release or PointerUp is called with the same id; PointerMove calls
// in between can drag.
void UISystem::Press(GameObject* target, int pointerId) {
    glm::vec2 centre;
    if (CentreOf(target, centre)) PointerDown(pointerId, centre);
}

GameObject* UISystem::Release(int pointerId) {
    Pointer* p = Find(pointerId);
    // Releases at the last recorded position, so the event's delta is zero.
    return p ? PointerUp(pointerId, p->last) : nullptr;
}

} // namespace engine
