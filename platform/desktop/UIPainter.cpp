/*
 * Draws a UI tree into an ImGui draw list. Paint first draws the canvases placed in the world,
 * farthest first, then the screen canvas over them. Both go through Node, which walks the tree
 * depth first and hands resolved rects and alpha to DrawImage and DrawText. Rects are in canvas
 * units with y up; ToPixels turns them into pixels with y down using scale_ and screenHeight_, so
 * both must be set before a tree is walked. Texts also report their characters to fonts_, so its
 * atlas can grow.
 */
#include "platform/desktop/UIPainter.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

ImU32 ToColour(glm::vec4 c) {
    // Without the clamp, a component outside 0 to 1 would spill into its neighbours in the packed
    // colour. Adding 0.5 rounds, so 0.5 becomes 128.
    c = glm::clamp(c, glm::vec4(0.0f), glm::vec4(1.0f));
    return IM_COL32(static_cast<int>(c.r * 255.0f + 0.5f), static_cast<int>(c.g * 255.0f + 0.5f),
                    static_cast<int>(c.b * 255.0f + 0.5f), static_cast<int>(c.a * 255.0f + 0.5f));
}

// Takes RRGGBB or RRGGBBAA without the '#'; alpha is 255 when left out. out is written only on
// success.
bool ParseHexColour(std::string_view hex, glm::vec4& out) {
    if (hex.size() != 6 && hex.size() != 8) return false;
    unsigned v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < hex.size() / 2; ++i) {
        char buf[3] = {hex[2 * i], hex[2 * i + 1], 0};
        char* end = nullptr;
        v[i] = static_cast<unsigned>(std::strtoul(buf, &end, 16));
        // strtoul stops at the first character that is not a digit, so a pair like "g1" fails
        // here.
        if (end != buf + 2) return false;
    }
    out = glm::vec4(v[0], v[1], v[2], v[3]) / 255.0f;
    return true;
}

bool NamedColour(std::string_view name, glm::vec4& out) {
    struct Named {
        const char* name;
        glm::vec4 c;
    };
    static const Named kNames[] = {
        {"red", {1, 0, 0, 1}},
        {"green", {0, 0.5f, 0, 1}},
        {"lime", {0, 1, 0, 1}},
        {"blue", {0, 0, 1, 1}},
        {"yellow", {1, 0.92f, 0.016f, 1}},
        {"white", {1, 1, 1, 1}},
        {"black", {0, 0, 0, 1}},
        {"orange", {1, 0.65f, 0, 1}},
        {"grey", {0.5f, 0.5f, 0.5f, 1}},
        {"gray", {0.5f, 0.5f, 0.5f, 1}},
        {"cyan", {0, 1, 1, 1}},
        {"magenta", {1, 0, 1, 1}},
        {"purple", {0.5f, 0, 0.5f, 1}},
        {"brown", {0.65f, 0.16f, 0.16f, 1}},
    };
    // The match is exact and case-sensitive: "Red" is not found.
    for (const auto& n : kNames) {
        if (name == n.name) {
            out = n.c;
            return true;
        }
    }
    return false;
}

}  // namespace

// Splits marked-up text into plain bytes and one colour per byte, so an index into plain is also
// an index into colours. DrawText relies on this to find runs of one colour.
void UIPainter::ParseRichText(const std::string& text, glm::vec4 base, std::string& plain,
                              std::vector<glm::vec4>& colours) {
    plain.clear();
    colours.clear();
    // The bottom entry is the base colour and is never popped, so stack.back() is valid even after
    // surplus closing tags.
    std::vector<glm::vec4> stack{base};
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '<') {
            // A '<' with no '>' after it is ordinary text.
            size_t close = text.find('>', i);
            if (close != std::string::npos) {
                std::string_view tag(text.data() + i + 1, close - i - 1);
                bool known = true;
                if (tag.rfind("color=", 0) == 0) {
                    std::string_view value = tag.substr(6);
                    // One quote of either kind is removed at each end, so color=red and
                    // color="red" mean the same.
                    if (!value.empty() && (value.front() == '"' || value.front() == '\''))
                        value.remove_prefix(1);
                    if (!value.empty() && (value.back() == '"' || value.back() == '\''))
                        value.remove_suffix(1);
                    glm::vec4 c;
                    bool ok = (!value.empty() && value.front() == '#') ? ParseHexColour(value.substr(1), c)
                                                                       : NamedColour(value, c);
                    // A tag's alpha is scaled by the base alpha so that coloured words fade with
                    // the rest: 0.5 in the tag and 0.5 in the base give 0.25. A colour that cannot
                    // be read repeats the current one, and pushing it keeps the closing tag
                    // paired.
                    if (ok)
                        c.a *= base.a;
                    else
                        c = stack.back();
                    stack.push_back(c);
                } else if (tag == "/color") {
                    if (stack.size() > 1) stack.pop_back();
                } else if (tag == "b" || tag == "/b" || tag == "i" || tag == "/i" || tag == "/size" ||
                           tag.rfind("size=", 0) == 0) {
                } else {
                    // An unknown tag stays visible: its '<' is copied as text and scanning goes on
                    // with the next character.
                    known = false;
                }
                if (known) {
                    i = close + 1;
                    continue;
                }
            }
        }
        plain.push_back(text[i]);
        colours.push_back(stack.back());
        ++i;
    }
}

glm::vec2 UIPainter::ToPixels(glm::vec2 canvas) const {
    // Flips y: with scale 2 and a screen 1080 high, canvas (10, 20) becomes pixel (20, 1040).
    return {canvas.x * scale_, screenHeight_ - canvas.y * scale_};
}

// Keeps the camera for later Paint calls and switches on their world pass. cameraRight is expected
// to have length 1, because PaintWorld steps along it to measure size.
void UIPainter::SetWorldView(const glm::mat4& viewProjection, glm::vec3 cameraRight) {
    worldView_ = true;
    viewProjection_ = viewProjection;
    cameraRight_ = cameraRight;
}

void UIPainter::Paint(const UIRoot& root, ImDrawList& list, ImFont* font) {
    stats_ = {};
    // Without a sprite service, images are drawn as flat rectangles.
    sprites_ = Engine::HasCurrent() ? Engine::Current().Find<UISprites>() : nullptr;
    list_ = &list;
    font_ = font;
    screenHeight_ = root.ScreenSize().y;
    // Must come before scale_ is set for the screen, because the world pass overwrites scale_ for
    // each canvas it draws.
    if (worldView_) PaintWorld(root);
    scale_ = root.ScaleFactor();
    Node(root.GetGameObject(), Rect{{0, 0}, root.CanvasSize()}, glm::vec2(1.0f), 1.0f);
    // The list belongs to the caller and is borrowed for this call only.
    list_ = nullptr;
}

namespace {
// Whether a tree shows anything at all: its own image or text, or a child
// switched on. Tips keep their parts switched off while they have nothing
// to say, so most cost only this.
bool ShowsAnything(const GameObject& g) {
    // An active child counts without being searched, so the answer can be yes for a tree that
    // draws nothing, but the check never recurses.
    for (const auto& child : g.Children())
        if (child->ActiveSelf()) return true;
    for (const auto& c : g.Components())
        if (c->Enabled() && (dynamic_cast<const Image*>(c.get()) || dynamic_cast<const Text*>(c.get())))
            return true;
    return false;
}
}  // namespace

// Works in three steps: project and cull the canvases, sort them by depth, then draw each through
// Node at a scale of its own.
void UIPainter::PaintWorld(const UIRoot& root) {
    const glm::vec2 screen = root.ScreenSize();
    const float uiScale = root.ScaleFactor();
    world_.clear();
    for (const RectTransform* rt : WorldCanvasRoots()) {
        const GameObject& g = rt->GetGameObject();
        if (!rt->Enabled() || !g.ActiveInHierarchy() || !ShowsAnything(g) || !rt->IsWorldCanvas()) continue;
        const Transform& t = g.GetTransform();
        const glm::vec3 at = t.Position();
        // w has to be positive before anything is divided by it. The test below is written as a
        // negated comparison, so a NaN is culled as well.
        const glm::vec4 clip = viewProjection_ * glm::vec4(at, 1.0f);
        // Behind the camera, or outside its depth range.
        if (!(clip.w > 1e-6f) || clip.z < -clip.w || clip.z > clip.w) {
            ++stats_.worldCulled;
            continue;
        }
        auto toPixels = [&](glm::vec4 c) {
            // After the division, -1 to 1 spans the screen, with y up: (-1, 1) lands on pixel (0,
            // 0), and (0, 0) on the centre.
            const glm::vec2 ndc = glm::vec2(c) / c.w;
            return glm::vec2((ndc.x * 0.5f + 0.5f) * screen.x, (0.5f - ndc.y * 0.5f) * screen.y);
        };
        const glm::vec2 centre = toPixels(clip);
        // One canvas unit is the object's world scale in world units.
        const float unit = std::abs(t.LossyScale().x);
        // Projects a second point one canvas unit to the camera's right. Its distance in pixels
        // from the centre is the scale: 960 and 962.5 give 2.5 pixels per unit.
        const glm::vec4 side = viewProjection_ * glm::vec4(at + cameraRight_ * unit, 1.0f);
        float scale = side.w > 1e-6f ? glm::length(toPixels(side) - centre) : 0.0f;
        // Checked before the clamp, which would pass a NaN on.
        if (!std::isfinite(scale)) continue;
        // The limits are relative to the interface scale, so a canvas neither shrinks away in the
        // distance nor fills the screen close up.
        scale = std::clamp(scale, uiScale * kWorldMinScale, uiScale * kWorldMaxScale);
        // Off screen: the rect with room for parts that stick out of it.
        const glm::vec2 half = glm::abs(rt->sizeDelta) * scale;
        if (centre.x + half.x < 0 || centre.x - half.x > screen.x || centre.y + half.y < 0 ||
            centre.y - half.y > screen.y) {
            ++stats_.worldCulled;
            continue;
        }
        world_.push_back({clip.z / clip.w, scale, centre, rt});
    }
    // Far canvases come first so that nearer ones cover them. Canvases of equal depth may be drawn
    // in either order.
    std::sort(world_.begin(), world_.end(),
              [](const WorldItem& a, const WorldItem& b) { return a.depth > b.depth; });
    for (const WorldItem& item : world_) {
        ++stats_.worldCanvases;
        // ToPixels, sprite borders and text sizes all read scale_, so it is set before the tree is
        // walked.
        scale_ = item.scale;
        // In this canvas's units, the point the object projects to.
        const glm::vec2 c{item.centre.x / scale_, (screenHeight_ - item.centre.y) / scale_};
        const RectTransform& rt = *item.root;
        Rect r;
        r.min = c - rt.sizeDelta * rt.pivot;
        r.max = r.min + rt.sizeDelta;
        // The rect is passed as fixed because the projection decides this root's place; its
        // children are laid out in it as usual.
        Node(rt.GetGameObject(), r, glm::vec2(1.0f), 1.0f, &r);
    }
}

void UIPainter::Node(const GameObject& g, const Rect& parent, glm::vec2 parentScale, float alpha,
                     const Rect* fixed) {
    if (!g.ActiveInHierarchy()) return;
    ++stats_.nodes;
    // An object without an enabled RectTransform takes over its parent's rect and scale.
    Rect rect = parent;
    glm::vec2 scale = parentScale;
    bool clip = false;
    const Image* image = nullptr;
    const Text* text = nullptr;
    // Components are gathered first and drawn afterwards, so the image lies behind the text
    // whatever their order, and the last enabled one of a kind wins. Alpha is a copy, so a group's
    // fade reaches its descendants but not its siblings.
    for (const auto& c : g.Components()) {
        Component* comp = c.get();
        if (!comp->Enabled()) continue;
        if (auto* rt = dynamic_cast<RectTransform*>(comp))
            rect = fixed ? *fixed : rt->RectIn(parent, parentScale, &scale);
        else if (auto* cg = dynamic_cast<CanvasGroup*>(comp))
            alpha *= std::clamp(cg->alpha, 0.0f, 1.0f);
        else if (auto* im = dynamic_cast<Image*>(comp))
            image = im;
        else if (auto* tx = dynamic_cast<Text*>(comp))
            text = tx;
        else if (dynamic_cast<ScrollRect*>(comp))
            clip = true;
    }
    // Ends the whole branch, since alpha can only shrink further down.
    if (alpha <= 0.001f) return;
    if (image) DrawImage(*image, rect, alpha);
    if (text) DrawText(*text, rect, alpha, scale.y);
    if (g.ChildCount() == 0) return;
    if (clip) {
        // The top left pixel comes from min.x and max.y because ToPixels flips y. Passing true
        // intersects with the current clip, so a nested scroll area cannot draw outside its
        // parent's.
        glm::vec2 a = ToPixels({rect.min.x, rect.max.y}), b = ToPixels({rect.max.x, rect.min.y});
        list_->PushClipRect(ImVec2(a.x, a.y), ImVec2(b.x, b.y), true);
    }
    // Later children are drawn over earlier ones.
    for (const auto& child : g.Children()) Node(*child, rect, scale, alpha);
    if (clip) list_->PopClipRect();
}

void UIPainter::DrawImage(const Image& image, const Rect& r, float alpha) {
    const SpriteFrame* frame = sprites_ && !image.sprite.empty() ? sprites_->Find(image.sprite) : nullptr;
    glm::vec4 colour = image.color * (frame ? frame->color : glm::vec4(1.0f));
    colour.a *= alpha;
    if (colour.a <= 0.001f) return;
    float fill = image.filled ? std::clamp(image.fillAmount, 0.0f, 1.0f) : 1.0f;
    if (!(fill > 0.0f)) return;  // also NaN
    ++stats_.images;
    ImU32 col = ToColour(colour);
    glm::vec2 tl = ToPixels({r.min.x, r.max.y}), br = ToPixels({r.max.x, r.min.y});
    uintptr_t texture = 0;
    glm::vec2 texSize{0.0f};
    // Anything that keeps the texture from being found, including an unreadable image file, falls
    // back to a flat rectangle in the same colour.
    if (frame && !frame->Flat() && images_ && images_->Find(frame->image, texture, texSize)) {
        ++stats_.sprites;
        DrawSprite(image, *frame, texture, texSize, tl, br, col, fill);
    } else {
        DrawFlat(image, tl, br, col, fill);
    }
}

void UIPainter::DrawFlat(const Image& image, glm::vec2 tl, glm::vec2 br, unsigned col, float fill) {
    if (fill >= 1.0f) {
        list_->AddRectFilled(ImVec2(tl.x, tl.y), ImVec2(br.x, br.y), col);
        return;
    }
    switch (image.fillMethod) {
        case FillMethod::Horizontal: {
            // A width of 200 at fill 0.25 gives a bar of 50 pixels, which grows from the right
            // edge when the origin is 1 and from the left otherwise.
            float w = (br.x - tl.x) * fill;
            if (image.fillOrigin == 1)
                list_->AddRectFilled(ImVec2(br.x - w, tl.y), ImVec2(br.x, br.y), col);
            else
                list_->AddRectFilled(ImVec2(tl.x, tl.y), ImVec2(tl.x + w, br.y), col);
            break;
        }
        case FillMethod::Vertical: {
            float h = (br.y - tl.y) * fill;
            // Origin 1 fills down from the top, other origins up from the bottom.
            if (image.fillOrigin == 1)
                list_->AddRectFilled(ImVec2(tl.x, tl.y), ImVec2(br.x, tl.y + h), col);
            else
                list_->AddRectFilled(ImVec2(tl.x, br.y - h), ImVec2(br.x, br.y), col);
            break;
        }
        case FillMethod::Radial360: {
            // Origins: 0 bottom, 1 right, 2 top, 3 left; the sweep runs
            // clockwise on screen (y down: growing angles).
            static const float kStart[4] = {kPi / 2, 0.0f, -kPi / 2, kPi};
            float a0 = kStart[std::clamp(image.fillOrigin, 0, 3)];
            float sweep = 2.0f * kPi * fill;
            ImVec2 c((tl.x + br.x) * 0.5f, (tl.y + br.y) * 0.5f);
            // Half the diagonal, so the arc reaches the corners (60 by 80 gives 50); the clip rect
            // cuts off what lies outside.
            float radius = 0.5f * std::hypot(br.x - tl.x, br.y - tl.y);
            list_->PushClipRect(ImVec2(tl.x, tl.y), ImVec2(br.x, br.y), true);
            // PathFillConvex needs a convex outline, which a pie of more than half a turn is not.
            // A fill of 0.3, or 108 degrees, becomes pieces of 45, 45 and 18 degrees. The small
            // margin in the loop test avoids an extra sliver from rounding.
            const float chunk = kPi / 4;  // each piece a convex fan
            for (float a = 0.0f; a < sweep - 1e-4f; a += chunk) {
                float b = std::min(a + chunk, sweep);
                list_->PathLineTo(c);
                list_->PathArcTo(c, radius, a0 + a, a0 + b, 6);
                list_->PathFillConvex(col);
            }
            list_->PopClipRect();
            break;
        }
    }
}

void UIPainter::Quad(uintptr_t texture, glm::vec2 a, glm::vec2 b, glm::vec2 uva, glm::vec2 uvb,
                     unsigned col) {
    // Drops parts with no area, such as the slices of a border that is zero on one side.
    if (b.x - a.x <= 0.0f || b.y - a.y <= 0.0f) return;
    list_->AddImage(reinterpret_cast<ImTextureID>(texture), ImVec2(a.x, a.y), ImVec2(b.x, b.y),
                    ImVec2(uva.x, uva.y), ImVec2(uvb.x, uvb.y), col);
}

void UIPainter::DrawSprite(const Image& image, const SpriteFrame& frame, uintptr_t texture, glm::vec2 texSize,
                           glm::vec2 tl, glm::vec2 br, unsigned col, float fill) {
    const glm::vec2 rectPx{frame.rect.z, frame.rect.w};
    // Image pixels become texture coordinates: x 64 and width 32 in a texture 256 wide give 0.25
    // to 0.375.
    const glm::vec2 uv0 = glm::vec2(frame.rect.x, frame.rect.y) / texSize;
    const glm::vec2 uv1 = glm::vec2(frame.rect.x + frame.rect.z, frame.rect.y + frame.rect.w) / texSize;
    // Shrinks the target to the sprite's proportions, centred: a 100 by 50 sprite in a 200 by 200
    // rect is drawn 200 by 100. This comes before the fill so that the fill measures the sprite as
    // drawn.
    if (image.preserveAspect && rectPx.x > 0 && rectPx.y > 0) {
        glm::vec2 size = br - tl, centre = (tl + br) * 0.5f;
        float s = std::min(size.x / rectPx.x, size.y / rectPx.y);
        glm::vec2 half = rectPx * s * 0.5f;
        tl = centre - half;
        br = centre + half;
    }

    // Horizontal and vertical fills cut the drawn sprite; the sweep is a fan.
    bool clipped = false;
    if (fill < 1.0f && image.fillMethod != FillMethod::Radial360) {
        // The sprite is drawn whole under a smaller clip rect, so a partial fill cuts it instead
        // of squeezing it, and this works for sliced sprites too.
        glm::vec2 a = tl, b = br;
        if (image.fillMethod == FillMethod::Horizontal) {
            float w = (br.x - tl.x) * fill;
            if (image.fillOrigin == 1)
                a.x = br.x - w;
            else
                b.x = tl.x + w;
        } else {
            float h = (br.y - tl.y) * fill;
            if (image.fillOrigin == 1)
                b.y = tl.y + h;
            else
                a.y = br.y - h;
        }
        list_->PushClipRect(ImVec2(a.x, a.y), ImVec2(b.x, b.y), true);
        clipped = true;
    } else if (fill < 1.0f) {
        static const float kStart[4] = {kPi / 2, 0.0f, -kPi / 2, kPi};
        const float a0 = kStart[std::clamp(image.fillOrigin, 0, 3)], sweep = 2.0f * kPi * fill;
        const glm::vec2 c = (tl + br) * 0.5f, size = br - tl;
        const float radius = 0.5f * std::hypot(size.x, size.y);
        // Points on the arc can lie outside the rect and map outside the sprite's part of the
        // texture; the clip rect hides them.
        auto uvAt = [&](glm::vec2 p) { return uv0 + (uv1 - uv0) * ((p - tl) / size); };
        // Steps of at most 11.25 degrees and never fewer than two, so half a turn takes about 16.
        const int steps = std::max(2, static_cast<int>(std::ceil(sweep / (kPi / 16))));
        list_->PushClipRect(ImVec2(tl.x, tl.y), ImVec2(br.x, br.y), true);
        // The texture is pushed before space is reserved, so the triangles land in a draw command
        // that uses it. PrimReserve must be given exactly the counts written below: three indices
        // and three vertices per step.
        list_->PushTextureID(reinterpret_cast<ImTextureID>(texture));
        list_->PrimReserve(steps * 3, steps * 3);
        for (int i = 0; i < steps; ++i) {
            float t0 = a0 + sweep * i / steps, t1 = a0 + sweep * (i + 1) / steps;
            glm::vec2 p1 = c + radius * glm::vec2(std::cos(t0), std::sin(t0));
            glm::vec2 p2 = c + radius * glm::vec2(std::cos(t1), std::sin(t1));
            for (glm::vec2 p : {c, p1, p2}) {
                glm::vec2 uv = uvAt(p);
                // The index is written first because PrimWriteVtx advances _VtxCurrentIdx.
                list_->PrimWriteIdx(static_cast<ImDrawIdx>(list_->_VtxCurrentIdx));
                list_->PrimWriteVtx(ImVec2(p.x, p.y), ImVec2(uv.x, uv.y), col);
            }
        }
        list_->PopTextureID();
        list_->PopClipRect();
        // A radial fill ends here, so it stretches the sprite as a whole even when the image is
        // sliced.
        return;
    }

    if (image.sliced && frame.HasBorder()) {
        // Borders keep their size (sprite pixels / pixelsPerUnit canvas units),
        // shrunk together when the rect is too small for both.
        const float ppu = image.pixelsPerUnit > 0.0f ? image.pixelsPerUnit : 1.0f;
        // A border of 12 sprite pixels at 2 pixels per unit and scale 2 is 12 screen pixels wide.
        glm::vec4 b = frame.border / ppu * scale_;  // left, top, right, bottom in screen pixels
        const glm::vec2 size = br - tl;
        // Borders of 30 and 30 in a width of 40 are scaled by 2/3 to 20 each, which leaves no
        // width for the middle.
        const float fx = b.x + b.z > size.x ? size.x / (b.x + b.z) : 1.0f;
        const float fy = b.y + b.w > size.y ? size.y / (b.y + b.w) : 1.0f;
        b.x *= fx;
        b.z *= fx;
        b.y *= fy;
        b.w *= fy;
        // Four cut lines per axis make nine parts: corners keep their size, edges stretch along
        // one axis and the centre along both.
        const float xs[4] = {tl.x, tl.x + b.x, br.x - b.z, br.x};
        const float ys[4] = {tl.y, tl.y + b.y, br.y - b.w, br.y};
        // Texture cuts use the unscaled border, so a shrunk border still shows its full artwork.
        const glm::vec2 uvb0 = uv0 + glm::vec2(frame.border.x, frame.border.y) / texSize;
        const glm::vec2 uvb1 = uv1 - glm::vec2(frame.border.z, frame.border.w) / texSize;
        const float us[4] = {uv0.x, uvb0.x, uvb1.x, uv1.x};
        const float vs[4] = {uv0.y, uvb0.y, uvb1.y, uv1.y};
        for (int row = 0; row < 3; ++row)
            for (int colI = 0; colI < 3; ++colI)
                Quad(texture, {xs[colI], ys[row]}, {xs[colI + 1], ys[row + 1]}, {us[colI], vs[row]},
                     {us[colI + 1], vs[row + 1]}, col);
    } else {
        Quad(texture, tl, br, uv0, uv1, col);
    }
    if (clipped) list_->PopClipRect();
}

// Strips the markup, breaks the text into lines that fit the rect, then draws them centred
// vertically, with the outline beneath. Text that is too tall runs over the top and bottom
// equally.
void UIPainter::DrawText(const Text& text, const Rect& r, float alpha, float textScale) {
    if (text.text.empty()) return;
    glm::vec4 base = text.color;
    base.a *= alpha;
    if (base.a <= 0.001f) return;
    ParseRichText(text.text, base, plain_, colours_);
    // Comes before the font check, so characters are collected even while there is no font to draw
    // them with.
    fonts_.Note(plain_);
    if (!font_ || plain_.empty()) return;
    float px = text.fontSize * scale_ * textScale;
    // Skips text under one pixel, and NaN.
    if (!(px >= 1.0f)) return;
    ++stats_.texts;

    glm::vec2 tl = ToPixels({r.min.x, r.max.y}), br = ToPixels({r.max.x, r.min.y});
    // At least one font size wide, so a very narrow rect does not leave the wrapping without room.
    float width = std::max(br.x - tl.x, px);
    // Word wrapping takes a scale relative to the baked size, while measuring and drawing take
    // pixels: 20 pixels from a font baked at 40 is 0.5.
    float glyphScale = px / font_->FontSize;

    struct Line {
        size_t begin, end;
        float width;
    };
    // Lines beyond the 64th are not drawn.
    Line lines[64];
    int count = 0;
    const char* base0 = plain_.data();
    const char* end = base0 + plain_.size();
    for (const char* s = base0; s < end && count < 64;) {
        const char* nl = s;
        while (nl < end && *nl != '\n') ++nl;
        const char* wrap = font_->CalcWordWrapPositionA(glyphScale, s, nl, width);
        // When not even one character fits, one byte is taken anyway so that the loop moves on,
        // and the next line extends it to a whole UTF-8 character. An empty line takes nothing, so
        // "a\n\nb" gives three lines.
        if (wrap <= s) wrap = nl > s ? s + 1 : nl;
        while (wrap < nl && (*wrap & 0xC0) == 0x80) ++wrap;  // never split a character
        // Trailing spaces are left out of the width, as they would push centred and right-aligned
        // lines to the left.
        const char* lineEnd = wrap;
        while (lineEnd > s && lineEnd[-1] == ' ') --lineEnd;
        float w = font_->CalcTextSizeA(px, FLT_MAX, 0.0f, s, lineEnd).x;
        lines[count++] = {static_cast<size_t>(s - base0), static_cast<size_t>(lineEnd - base0), w};
        s = wrap;
        // After a wrap inside a paragraph, the spaces at the break are skipped so that the next
        // line starts with a word.
        if (s < nl) {
            while (s < nl && *s == ' ') ++s;
        } else if (s < end) {
            ++s;  // the newline
        }
    }

    // The line height equals the font size: two lines of 20 around a middle of 50 start at 30.
    float top = (tl.y + br.y) * 0.5f - px * static_cast<float>(count) * 0.5f;
    auto drawLines = [&](glm::vec2 offset, const glm::vec4* only) {
        for (int li = 0; li < count; ++li) {
            const Line& line = lines[li];
            float x = tl.x;
            if (text.alignment == TextAnchor::Center)
                x = (tl.x + br.x - line.width) * 0.5f;
            else if (text.alignment == TextAnchor::Right)
                x = br.x - line.width;
            float y = top + px * static_cast<float>(li);
            for (size_t a = line.begin; a < line.end;) {
                // A run ends where the colour changes. Tags cannot sit inside a character, so a
                // run never splits one.
                size_t b = a + 1;
                while (b < line.end && colours_[b] == colours_[a]) ++b;
                // The outline keeps its own colour but takes on the letter's alpha, so both fade
                // together.
                ImU32 col =
                    ToColour(only ? glm::vec4(glm::vec3(*only), only->a * colours_[a].a) : colours_[a]);
                list_->AddText(font_, px, ImVec2(x + offset.x, y + offset.y), col, base0 + a, base0 + b);
                x += font_->CalcTextSizeA(px, FLT_MAX, 0.0f, base0 + a, base0 + b).x;
                a = b;
            }
        }
    };
    if (text.outline) {
        const float d = std::max(0.6f, text.outlineWidth * scale_);
        // Scaling by 1/sqrt(2) puts the diagonal copies at the same distance as the straight ones:
        // for d = 2, k is about 1.41.
        const float k = d * 0.7071f;
        glm::vec4 edge = text.outlineColor;
        for (glm::vec2 o : {glm::vec2(-d, 0), glm::vec2(d, 0), glm::vec2(0, -d), glm::vec2(0, d),
                            glm::vec2(-k, -k), glm::vec2(k, -k), glm::vec2(-k, k), glm::vec2(k, k)})
            drawLines(o, &edge);
    }
    // The letters go last so that they cover the inner part of the eight outline copies.
    drawLines({0, 0}, nullptr);
}

}  // namespace engine
