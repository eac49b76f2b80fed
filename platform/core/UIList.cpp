/*
 * Shows a long list with a small set of row objects, kept only for the indices near the visible
 * window and recycled as it scrolls. Changes of source or count and explicit refreshes go through
 * Layout, which sizes the content, works out the index window, moves rows that left it to the
 * spare pool and fills gaps through TakeRow, Place and the bind callback. Scrolling needs only the
 * cheaper pass without a full rebind, which stops early when nothing has moved.
 */
#include "platform/core/UIList.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Assets.h"
#include "platform/core/UIView.h"

namespace engine {

RectTransform* ListView::ContentRect() const {
    if (ScrollRect* s = Scroll()) return s->Content();
    GameObject* c = GetGameObject().FindChild("Content");
    return c ? c->GetComponent<RectTransform>() : nullptr;
}

float ListView::PrefabHeight() {
    if (prefabHeight_ >= 0.0f) return prefabHeight_;
    // The fallback is stored before loading, so a missing prefab or one without a usable sizeDelta
    // counts as 100 and is not looked up again.
    prefabHeight_ = 100.0f;
    AssetPtr asset = rowPrefab.empty() ? nullptr : Assets::Load(rowPrefab);
    if (asset) {
        // The row's own RectTransform: its sizeDelta's height.
        for (const auto& c : asset->doc.value("components", nlohmann::json::array())) {
            if (!c.is_object() || c.value("type", std::string()) != "RectTransform") continue;
            auto sd = c.find("sizeDelta");
            if (sd != c.end() && sd->is_array() && sd->size() == 2 && (*sd)[1].is_number())
                prefabHeight_ = std::max(1.0f, (*sd)[1].get<float>());
        }
    }
    return prefabHeight_;
}

float ListView::RowPitch() const {
    float h = rowHeight > 0.0f ? rowHeight : const_cast<ListView*>(this)->PrefabHeight();
    // At least 1, because Layout divides by the pitch. Negative spacing counts as 0.
    return std::max(1.0f, h + std::max(0.0f, spacing));
}

void ListView::SetSource(int count, BindRow bind) {
    bind_ = std::move(bind);
    count_ = std::max(0, count);
    Layout(true);
}

void ListView::SetCount(int count) {
    count_ = std::max(0, count);
    Layout(true);
}

void ListView::Refresh() {
    Layout(true);
}

void ListView::ScrollToRow(int index) {
    if (ScrollRect* s = Scroll()) {
        Layout(false);  // the content's height first, so the offset is not cut short
        // The inner max keeps the clamp range valid for an empty list. SetOffset limits the
        // result, so a row near the end may stop below the viewport's top.
        s->SetOffset(paddingTop +
                     static_cast<float>(std::clamp(index, 0, std::max(0, count_ - 1))) * RowPitch());
    }
    Layout(false);
}

std::vector<std::pair<int, GameObject*>> ListView::ShownRows() const {
    std::vector<std::pair<int, GameObject*>> out;
    for (const auto& [i, ref] : shown_)
        if (GameObject* g = ref.Get()) out.emplace_back(i, g);
    return out;
}

GameObject* ListView::RowAt(int index) const {
    auto it = shown_.find(index);
    return it == shown_.end() ? nullptr : it->second.Get();
}

GameObject* ListView::TakeRow(GameObject& content) {
    // Spares are tried before failed_, so existing rows still recycle after a failed build.
    // References to destroyed rows are dropped on the way.
    while (!spare_.empty()) {
        GameObject* g = spare_.back().Get();
        spare_.pop_back();
        if (g) {
            g->SetActive(true);
            return g;
        }
    }
    if (failed_) return nullptr;
    GameObject* g = rowPrefab.empty() ? nullptr : Assets::Instantiate(rowPrefab, &content);
    if (!g) {
        failed_ = true;
        Log::Error(Cat("list \"", GetGameObject().Name(), "\": row prefab \"", rowPrefab,
                       "\" could not be built; the list shows no rows"));
        return nullptr;
    }
    g->SetName(rowPrefab);
    // Binding happens once per built row; a recycled one keeps its buttons' bindings.
    if (auto* view = g->GetComponent<UIView>())
        view->BindLayout();
    else
        UIView::BindButtons(*g, UIView::Enclosing(&GetGameObject()), Cat("list row \"", rowPrefab, "\""));
    return g;
}

void ListView::Place(GameObject& row, int index) const {
    auto* rt = row.GetComponent<RectTransform>();
    if (!rt) rt = row.AddComponent<RectTransform>();
    // Only the vertical layout is set; the prefab keeps its horizontal anchors. With paddingTop 20
    // and pitch 110, row 3 sits at -350.
    rt->anchorMin.y = rt->anchorMax.y = 1.0f;
    rt->pivot.y = 1.0f;
    rt->anchoredPosition.y = -(paddingTop + static_cast<float>(index) * RowPitch());
    if (rowHeight > 0.0f) rt->sizeDelta.y = rowHeight;
}

void ListView::Layout(bool rebindAll) {
    RectTransform* content = ContentRect();
    if (!content) {
        if (!failed_) Log::Error(Cat("list \"", GetGameObject().Name(), "\" has no child \"Content\""));
        failed_ = true;
        return;
    }
    ScrollRect* scroll = Scroll();
    const float pitch = RowPitch();
    // The pitch includes a gap after the last row, taken off here: 3 rows of 100, spacing 10 and
    // paddings of 20 give 20 + 330 - 10 + 20 = 360.
    const float height =
        count_ > 0 ? paddingTop + count_ * pitch - std::max(0.0f, spacing) + paddingBottom : 0.0f;
    content->anchorMin.y = content->anchorMax.y = 1.0f;
    content->pivot.y = 1.0f;
    if (content->sizeDelta.y != height) {
        content->sizeDelta.y = height;
        // A shorter content can leave the offset past its end. SetOffset also stops a glide, so it
        // is called only then.
        if (scroll && scroll->Offset() > scroll->MaxOffset()) scroll->SetOffset(scroll->MaxOffset());
    }
    const float offset = scroll ? scroll->Offset() : 0.0f;
    // Rows are laid out in the content's own units, whatever the panel's scale.
    RectTransform* viewRect = scroll ? scroll->GetComponent<RectTransform>() : nullptr;
    const float viewport = viewRect ? viewRect->LayoutSize().y : content->LayoutSize().y;
    // Padding and pitch are not compared, so changing them alone needs a rebinding pass to move
    // the shown rows.
    if (!rebindAll && offset == lastOffset_ && viewport == lastViewport_ && count_ == lastCount_) return;
    lastOffset_ = offset;
    lastViewport_ = viewport;
    lastCount_ = count_;

    int first = 0, last = -1;
    if (count_ > 0) {
        // With no padding, pitch 100, offset 250, viewport 400 and margin 1, rows 1 to 7 are kept.
        // An empty list leaves last below first, which retires every row.
        first = static_cast<int>(std::floor((offset - paddingTop) / pitch)) - margin;
        last = static_cast<int>(std::floor((offset + viewport - paddingTop) / pitch)) + margin;
        first = std::clamp(first, 0, count_ - 1);
        last = std::clamp(last, first, count_ - 1);
    }
    // Rows that left the window become spare.
    for (auto it = shown_.begin(); it != shown_.end();) {
        GameObject* g = it->second.Get();
        if (g && it->first >= first && it->first <= last) {
            ++it;
            continue;
        }
        // A row destroyed elsewhere is just forgotten; the loop below replaces it if its index is
        // still in the window.
        if (g) {
            g->SetActive(false);
            spare_.emplace_back(g);
        }
        it = shown_.erase(it);
    }
    for (int i = first; i <= last; ++i) {
        GameObject* g = RowAt(i);
        const bool fresh = g == nullptr;
        if (fresh) {
            g = TakeRow(content->GetGameObject());
            if (!g) break;
            shown_[i] = Ref<GameObject>(g);
        }
        Place(*g, i);
        Ref<GameObject> alive(g);
        // A recycled row still holds another index's data, so fresh rows are bound even when the
        // rest are left alone.
        if ((fresh || rebindAll) && bind_) bind_(*g, i);
        if (!alive) shown_.erase(i);  // the callback destroyed it
    }
    if (UIRoot* root = UIRoot::Peek()) root->Touch();
}

}  // namespace engine
