#include "engine/ui/SafeArea.h"

#include <algorithm>

#include "engine/core/TypeBuilder.h"
#include "engine/platform/Screen.h"
#include "engine/ui/RectTransform.h"

namespace engine {

ENGINE_REGISTER(SafeArea) {}

void SafeArea::OnEnable() { Apply(); }

void SafeArea::Update() {
    const Rect safe = Screen::safeArea();
    if (safe == applied_ && Screen::width() == screenW_ && Screen::height() == screenH_) return;
    Apply();
}

void SafeArea::Apply() {
    RectTransform* rt = GetComponent<RectTransform>();
    if (!rt) return;
    const Rect safe = Screen::safeArea();
    const float w = static_cast<float>(std::max(1, Screen::width())), h = static_cast<float>(std::max(1, Screen::height()));
    rt->SetAnchors({safe.xMin() / w, safe.yMin() / h}, {safe.xMax() / w, safe.yMax() / h});
    rt->SetSizeDelta({0, 0});
    rt->SetAnchoredPosition({0, 0});
    applied_ = safe;
    screenW_ = Screen::width();
    screenH_ = Screen::height();
}

} // namespace engine
