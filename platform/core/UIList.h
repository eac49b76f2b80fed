#pragma once
// A list view: a scroll view's rows built from one row prefab, only as many
// as show (plus `margin` rows beyond each edge), reused as the list scrolls.
//
// It sits on the object of a vertical ScrollRect and fills that view's
// "Content": the content's height follows the row count, and each shown row
// is placed at its index. The code gives the number of rows and a callback
// that fills one row for an index; the callback runs whenever a row object
// takes a new index (scrolling), and for every shown row on Refresh():
//
//   list->SetSource<TaskItemUI>(static_cast<int>(tasks.size()),
//                               [&](TaskItemUI& row, int i) { row.Show(tasks[i]); });
//
// A row prefab whose root carries a view (UIView.h) is bound when built; the
// buttons of a row without one bind to the operations of the views around
// the list. Rows are laid out in LateUpdate when the scroll offset, the
// viewport or the count changed, so an idle list costs one comparison a frame.
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/UI.h"

namespace engine {

class ListView final : public Component {
    ENGINE_COMPONENT(ListView)

    std::string rowPrefab;   // asset name of the row (a prefab in UI/ or Prefabs/)
    float rowHeight = 0.0f;  // canvas units; 0: the row prefab's own height
    float spacing = 0.0f;    // between rows
    float paddingTop = 0.0f, paddingBottom = 0.0f;
    int margin = 1;  // rows built beyond each edge of the viewport

    void Reflect(Fields& f) override {
        f("rowPrefab", rowPrefab)("rowHeight", rowHeight)("spacing", spacing);
        f("paddingTop", paddingTop)("paddingBottom", paddingBottom)("margin", margin);
    }

    using BindRow = std::function<void(GameObject& row, int index)>;
    // The number of rows and how to fill one; binds the shown rows at once.
    void SetSource(int count, BindRow bind);
    template <typename Row>
    void SetSource(int count, std::function<void(Row&, int)> bind) {
        SetSource(count, [bind = std::move(bind)](GameObject& g, int i) {
            if (Row* row = g.GetComponent<Row>())
                bind(*row, i);
            else
                Log::Error(Cat("list row \"", g.Name(), "\" has no ", Row::StaticTypeName()));
        });
    }
    // A new count with the same callback (rows past the end go away).
    void SetCount(int count);
    int Count() const { return count_; }
    // Fills every shown row again (the data behind them changed).
    void Refresh();

    // Scrolls so that row `index` is at the top of the viewport (as far as the
    // list's length allows).
    void ScrollToRow(int index);
    // Distance from one row's top to the next one's.
    float RowPitch() const;

    // The rows shown now, by index, in index order.
    std::vector<std::pair<int, GameObject*>> ShownRows() const;
    GameObject* RowAt(int index) const;
    // Row objects made so far (shown and spare): the list never makes more
    // than the viewport holds plus the margins.
    size_t BuiltRows() const { return shown_.size() + spare_.size(); }

    // Lays the rows out now (LateUpdate does it when something moved).
    void Layout(bool rebindAll = false);
    void LateUpdate() override { Layout(false); }

private:
    ScrollRect* Scroll() const { return GetComponent<ScrollRect>(); }
    RectTransform* ContentRect() const;
    GameObject* TakeRow(GameObject& content);
    void Place(GameObject& row, int index) const;
    float PrefabHeight();

    int count_ = 0;
    BindRow bind_;
    std::map<int, Ref<GameObject>> shown_;
    std::vector<Ref<GameObject>> spare_;
    float prefabHeight_ = -1.0f;
    bool failed_ = false;  // the row prefab could not be built: said once
    float lastOffset_ = -1.0f, lastViewport_ = -1.0f;
    int lastCount_ = -1;
};

}  // namespace engine
