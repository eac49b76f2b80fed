/*
 * Draws a built frame with OpenGL 3.3 or ES 3.0: instanced primitive shapes first, then ImGui's
 * draw lists over them. Init must succeed before Draw does more than clear, because it links the
 * programs and builds the vertex arrays that both drawing stages use. Draw copies into GL buffers
 * and textures what changed since the last frame, and replaces the interface geometry each time.
 * BeginOffscreen redirects drawing into a framebuffer object, ReadOffscreen fetches its pixels,
 * and EndOffscreen returns to the default framebuffer. The calls need a current GL context, the
 * destructor's deletions included.
 */
#include "platform/desktop/GlRenderer.h"

#include <epoxy/gl.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/core/Log.h"
#include "platform/desktop/Primitives.h"

namespace engine {

namespace {

// Shader bodies keep to GLSL ES 3.00; the version line is chosen at run time.
const char* kMeshVertex = R"(
precision highp float;
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
layout(location = 6) in vec4 iColour;
layout(location = 7) in vec4 iEmissive;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColour;
out vec4 vEmissive;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    // Normals through a rotation-and-scale matrix: divide by the squared scales.
    vec3 s2 = vec3(dot(iModel0.xyz, iModel0.xyz), dot(iModel1.xyz, iModel1.xyz), dot(iModel2.xyz, iModel2.xyz));
    vNormal = mat3(model) * (aNormal / max(s2, vec3(1e-12)));
    vec4 world = model * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vColour = iColour;
    vEmissive = iEmissive;
    gl_Position = uViewProj * world;
}
)";

// Soft sunlight: a warm sun from high in the south, a sky-to-ground
// ambient that lights faces turned away from it, a highlight for smooth
// materials, and a slight darkening of what lies low (the quarry's floor and
// its lower terraces) so the pit reads as deep. Smooth transparent surfaces
// are water: their normal ripples with time.
const char* kMeshFragment = R"(
precision mediump float;
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColour;
in vec4 vEmissive;
uniform vec3 uLightDir;
uniform vec3 uViewDir;
uniform float uTwoSided;
uniform float uTime;
layout(location = 0) out vec4 fragColour;
void main() {
    vec3 n = normalize(vNormal);
    // A two-sided surface is lit on the side the camera sees. (Not gl_FrontFacing: the
    // view mirrors the world, which turns the winding round.)
    if (uTwoSided > 0.5 && dot(n, uViewDir) > 0.0) n = -n;
    float shine = clamp(-vEmissive.w, 0.0, 1.0);
    float water = vColour.a < 0.99 && shine > 0.8 && n.y > 0.5 ? 1.0 : 0.0;
    float crest = 0.0;
    if (water > 0.5) {
        vec2 p = vWorld.xz;
        vec2 wave = vec2(sin(p.x * 0.9 + uTime * 1.7) + sin(p.y * 0.55 - uTime * 1.1 + p.x * 0.3),
                         cos(p.y * 0.8 + uTime * 1.3) + sin(p.x * 0.45 + p.y * 0.35 + uTime * 0.9));
        n = normalize(n + vec3(wave.x, 0.0, wave.y) * 0.07);
        // Where two wave trains meet, a glint of light on the crest.
        crest = smoothstep(1.1, 1.9, wave.x + wave.y) * 0.5 + smoothstep(-1.9, -1.1, -(wave.x - wave.y)) * 0.2;
    }
    vec3 toSun = -uLightDir;
    float diffuse = max(dot(n, toSun), 0.0);
    float sky = 0.5 + 0.5 * n.y;
    vec3 ambient = mix(vec3(0.38, 0.36, 0.35), vec3(0.52, 0.55, 0.62), sky);
    vec3 sun = vec3(0.72, 0.68, 0.60);
    float low = mix(0.86, 1.0, clamp(vWorld.y / 90.0, 0.0, 1.0));
    vec3 lit = vColour.rgb * (ambient + sun * diffuse) * low;
    vec3 halfway = normalize(toSun - uViewDir);
    float highlight = pow(max(dot(n, halfway), 0.0), mix(6.0, 80.0, shine)) * shine * shine;
    lit += vec3(0.9, 0.88, 0.8) * highlight * (0.35 + 0.65 * water);
    lit += vec3(0.55, 0.75, 0.85) * crest * 0.35;
    vec3 rgb = vEmissive.w > 0.5 ? vColour.rgb : lit;
    float alpha = vColour.a;
    if (water > 0.5) alpha = min(1.0, alpha + highlight * 0.5 + crest * 0.15);
    fragColour = vec4(rgb + vEmissive.rgb, alpha);
}
)";

// Takes ImGui positions in pixels and leaves the flip of the y axis to uProj. Locations 0 to 2
// must match the attributes that DrawInterface points at ImDrawVert.
const char* kUiVertex = R"(
precision highp float;
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColour;
uniform mat4 uProj;
out vec2 vUV;
out vec4 vColour;
void main() {
    vUV = aUV;
    vColour = aColour;
    gl_Position = uProj * vec4(aPosition, 0.0, 1.0);
}
)";

// One program serves text, plain shapes and images, since the vertex colour is multiplied by
// whichever texture is bound.
const char* kUiFragment = R"(
precision mediump float;
in vec2 vUV;
in vec4 vColour;
uniform sampler2D uTex;
layout(location = 0) out vec4 fragColour;
void main() {
    fragColour = vColour * texture(uTex, vUV);
}
)";

// Returns the shader name, or 0 with the driver's log in `error`; GL never hands out 0 as a shader
// name, so it can stand for failure.
unsigned Compile(GLenum type, const char* body, std::string& error) {
    const char* version = epoxy_is_desktop_gl() ? "#version 330 core\n" : "#version 300 es\n";
    // GLSL wants #version ahead of everything but blanks and comments, so it goes in as its own
    // first string and the bodies must not contain one.
    const char* sources[2] = {version, body};
    unsigned s = glCreateShader(type);
    // The null length array tells GL that both strings end at their terminator.
    glShaderSource(s, 2, sources, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = Cat("shader: ", log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Compiles both stages and links them, returning 0 with the reason in `error` on failure. Each
// failing path deletes what it had made so far, so the caller has nothing to release.
unsigned Link(const char* vs, const char* fs, std::string& error) {
    unsigned v = Compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    unsigned f = Compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    unsigned p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Deleting an attached shader only marks it; GL frees it together with the program. Doing so
    // before the status check means the failure path below needs to delete the program alone.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = Cat("program: ", log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// With a buffer bound, GL reads the pointer argument of attribute and index calls as a byte offset
// into that buffer, hence the cast.
void* Offset(size_t bytes) {
    return reinterpret_cast<void*>(bytes);
}

}  // namespace

// Makes no GL calls unless Init ran to its end. An offscreen target still open is closed first,
// which also rebinds the default framebuffer.
GlRenderer::~GlRenderer() {
    if (!ready_) return;
    if (fbo_) EndOffscreen();
    glDeleteProgram(meshProgram_);
    glDeleteProgram(uiProgram_);
    for (auto& m : meshes_) {
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    glDeleteVertexArrays(static_cast<GLsizei>(vaos_.size()), vaos_.data());
    glDeleteBuffers(static_cast<GLsizei>(instanceVbos_.size()), instanceVbos_.data());
    glDeleteVertexArrays(1, &uiVao_);
    glDeleteBuffers(1, &uiVbo_);
    glDeleteBuffers(1, &uiIbo_);
    glDeleteTextures(1, &fontTexture_);
    if (!imageTextures_.empty())
        glDeleteTextures(static_cast<GLsizei>(imageTextures_.size()), imageTextures_.data());
}

// Returns false with the reason in `error` when the context is too old or a program does not
// build; ready_ then stays false and Draw only clears.
bool GlRenderer::Init(std::string& error) {
    bool es = !epoxy_is_desktop_gl();
    // epoxy gives major * 10 + minor, so 3.3 is 33 and 3.0 is 30; the message below splits it
    // again, 32 becoming "3.2".
    int version = epoxy_gl_version();
    if ((es && version < 30) || (!es && version < 33)) {
        error = Cat("OpenGL ", es ? "ES " : "", version / 10, ".", version % 10,
                    " is too old (3.3 or ES 3.0 needed)");
        return false;
    }
    meshProgram_ = Link(kMeshVertex, kMeshFragment, error);
    if (!meshProgram_) return false;
    uiProgram_ = Link(kUiVertex, kUiFragment, error);
    if (!uiProgram_) return false;
    // Locations are fixed by linking, so they are looked up once and stay valid as long as the
    // programs are not linked again.
    uViewProj_ = glGetUniformLocation(meshProgram_, "uViewProj");
    uLightDir_ = glGetUniformLocation(meshProgram_, "uLightDir");
    uTwoSided_ = glGetUniformLocation(meshProgram_, "uTwoSided");
    uViewDir_ = glGetUniformLocation(meshProgram_, "uViewDir");
    uTime_ = glGetUniformLocation(meshProgram_, "uTime");
    uUiProj_ = glGetUniformLocation(uiProgram_, "uProj");
    uUiTex_ = glGetUniformLocation(uiProgram_, "uTex");

    // Each primitive's geometry is uploaded once and never changes. The indices are 16-bit, which
    // the GL_UNSIGNED_SHORT in DrawMeshes relies on.
    for (int s = 0; s < EnumCount<PrimitiveShape>(); ++s) {
        MeshData data = MakePrimitive(static_cast<PrimitiveShape>(s));
        ShapeMesh& m = meshes_[s];
        glGenBuffers(1, &m.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshData::Vertex)),
                     data.vertices.data(), GL_STATIC_DRAW);
        glGenBuffers(1, &m.ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint16_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        m.indexCount = static_cast<int>(data.indices.size());
    }
    glGenVertexArrays(static_cast<GLsizei>(vaos_.size()), vaos_.data());
    glGenBuffers(static_cast<GLsizei>(instanceVbos_.size()), instanceVbos_.data());
    // Two vertex arrays share each shape's mesh but have instance buffers of their own: b / 2
    // turns both 4 and 5 into shape 2. DrawMeshes uses the same numbering for its batches, so the
    // order of MeshBatches' list must agree with it.
    for (size_t b = 0; b < vaos_.size(); ++b) {
        const ShapeMesh& m = meshes_[b / 2];
        glBindVertexArray(vaos_[b]);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshData::Vertex), Offset(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshData::Vertex), Offset(sizeof(glm::vec3)));
        // The vertex array remembers the element buffer, so drawing only has to bind the vertex
        // array.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        // glVertexAttribPointer captures the array buffer bound at the time of the call. Switching
        // here makes the next attributes read instances while 0 and 1 keep reading the mesh.
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbos_[b]);
        // Six vec4s fill locations 2 to 7: four matrix columns, the colour and the emissive term.
        // With a = 4 the colour lands at location 6, byte 64, so MeshInstance must begin with
        // these fields in this order.
        for (int a = 0; a < 6; ++a) {
            glEnableVertexAttribArray(2 + a);
            glVertexAttribPointer(2 + a, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                                  Offset(a * sizeof(glm::vec4)));
            // Divisor 1 advances the attribute once per instance instead of once per vertex.
            glVertexAttribDivisor(2 + a, 1);
        }
    }
    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiVbo_);
    glGenBuffers(1, &uiIbo_);
    // Only the enabled attributes and the index buffer are recorded here. The attribute pointers
    // depend on each command's vertex offset and are set in DrawInterface.
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
    for (int a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
    glBindVertexArray(0);
    // Only a name for now; UploadFont gives it storage when it first sees the atlas's version
    // differ from fontVersion_.
    glGenTextures(1, &fontTexture_);
    ready_ = true;
    return true;
}

// Draws into whichever framebuffer is bound, so the same call serves the window and an offscreen
// target. The draw-call and upload counters start again from zero here.
void GlRenderer::Draw(FrameBuilder& frame, glm::ivec2 pixels) {
    drawCalls_ = uploaded_ = 0;
    glViewport(0, 0, pixels.x, pixels.y);
    // glClear obeys the scissor box and the depth mask, so both are reset before it; otherwise
    // part of the old picture or the old depth could remain.
    glDisable(GL_SCISSOR_TEST);
    glm::vec4 c = frame.ClearColour();
    glClearColor(c.r, c.g, c.b, 1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!ready_) return;
    DrawMeshes(frame);
    DrawInterface(frame, pixels);
    glBindVertexArray(0);
}

// Draws the opaque batches, then the transparent ones, so that the latter blend over a finished
// scene. Buffers are brought up to date on the way, each just before its own draw.
void GlRenderer::DrawMeshes(FrameBuilder& frame) {
    glUseProgram(meshProgram_);
    glm::mat4 vp = frame.ViewProjection();
    glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, &vp[0][0]);
    // The sun stands high in the south-south-east: tops are brightest, then
    // the faces turned south, then those turned east.
    glm::vec3 light = glm::normalize(glm::vec3(-0.3f, -1.0f, 0.6f));
    glUniform3fv(uLightDir_, 1, &light[0]);
    // One view direction serves the whole picture; the fragment shader uses it for highlights and
    // to turn two-sided normals towards the camera.
    glm::vec3 view = glm::normalize(frame.CameraForward());
    glUniform3fv(uViewDir_, 1, &view[0]);
    // Wrapped so that mediump floats on ES keep their precision.
    glUniform1f(uTime_, static_cast<float>(std::fmod(frame.Time(), 600.0)));
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);  // scaled (even mirrored) shapes and planes seen from below stay whole

    auto& batches = frame.Batches().Batches();
    // An exact comparison, made before the stored matrix is replaced. The one result goes to every
    // view in both passes, so it must not be recomputed inside the loop.
    const bool viewChanged = vp != lastViewProj_;
    lastViewProj_ = vp;
    for (int pass = 0; pass < 2; ++pass) {
        bool transparent = pass == 1;
        if (transparent) {
            glEnable(GL_BLEND);
            // Alpha has its own factors so that an opaque target stays opaque: source alpha 0.5
            // over 1 gives 0.5 + 1 * 0.5 = 1, whereas the colour factors would give 0.25 + 0.5 =
            // 0.75.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            // Transparent shapes are still tested against the opaque depth but write none, so one
            // drawn earlier cannot hide another drawn later behind it.
            glDepthMask(GL_FALSE);
        } else {
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
        }
        for (size_t b = 0; b < batches.size(); ++b) {
            MeshBatch& batch = batches[b];
            if (batch.transparent != transparent) continue;
            BatchView& view = views_[b];
            // Update has to come first: the count, the full-or-partial choice and the instances
            // read below all come from the view it refreshes.
            view.Update(batch, vp, viewChanged);
            batch.MarkUploaded();
            const size_t count = view.Count();
            glBindBuffer(GL_ARRAY_BUFFER, instanceVbos_[b]);
            // A full upload rewrites the buffer from its start; otherwise the buffer keeps its
            // contents and single instances are patched in place.
            if (view.Full()) {
                if (count > capacity_[b]) {
                    // Half as much again plus 16 leaves room to grow: 100 instances reserve 166,
                    // so the buffer is not reallocated until a full upload brings more than that.
                    // The new storage starts undefined, which is fine because all shown instances
                    // are written right after.
                    capacity_[b] = count + count / 2 + 16;
                    glBufferData(GL_ARRAY_BUFFER,
                                 static_cast<GLsizeiptr>(capacity_[b] * sizeof(MeshInstance)), nullptr,
                                 GL_DYNAMIC_DRAW);
                }
                if (count) {
                    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(count * sizeof(MeshInstance)),
                                    view.Shown().data());
                }
                uploaded_ += count * sizeof(MeshInstance);
            } else {
                for (const BatchView::Upload& u : view.Partial()) {
                    // `position` is the instance's place in the buffer, not a byte offset, so it
                    // is scaled by the instance size.
                    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(u.position * sizeof(MeshInstance)),
                                    sizeof(MeshInstance), u.instance);
                    uploaded_ += sizeof(MeshInstance);
                }
            }
            // Checked after the upload step, so an empty view still has its update processed and
            // only the draw is skipped.
            if (!count) continue;
            // Planes alone are lit on the side facing the camera; the other shapes keep their own
            // normals.
            glUniform1f(uTwoSided_, batch.shape == PrimitiveShape::Plane ? 1.0f : 0.0f);
            glBindVertexArray(vaos_[b]);
            glDrawElementsInstanced(GL_TRIANGLES, meshes_[b / 2].indexCount, GL_UNSIGNED_SHORT, nullptr,
                                    static_cast<GLsizei>(count));
            ++drawCalls_;
        }
    }
    // The transparent pass left depth writes off, and a later glClear would then leave the depth
    // buffer untouched.
    glDepthMask(GL_TRUE);
}

// Copies the font atlas to its texture only when the version moved on, as it does when new
// characters made the atlas grow.
void GlRenderer::UploadFont(FrameBuilder& frame) {
    if (fontVersion_ == frame.Fonts().Version()) return;
    fontVersion_ = frame.Fonts().Version();
    ImFontAtlas& atlas = frame.FontAtlas();
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    atlas.GetTexDataAsRGBA32(&pixels, &w, &h);
    glBindTexture(GL_TEXTURE_2D, fontTexture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // The frame's commands were recorded before this and may carry an earlier id; TextureFor sends
    // any id that is not an image's to the font texture, so they still draw correctly.
    atlas.SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(fontTexture_)));
    uploaded_ += static_cast<size_t>(w) * h * 4;
}

// Keeps imageTextures_ parallel to the image list, so that an image's slot is also its texture's
// index.
void GlRenderer::UploadImages(FrameBuilder& frame) {
    auto& images = frame.Images().Images();
    for (size_t i = 0; i < images.size(); ++i) {
        if (images[i].uploaded) continue;
        // New entries are 0, meaning no texture yet. An image marked for upload again keeps its
        // texture name and only has the contents replaced.
        if (imageTextures_.size() <= i) imageTextures_.resize(i + 1, 0);
        if (!imageTextures_[i]) glGenTextures(1, &imageTextures_[i]);
        glBindTexture(GL_TEXTURE_2D, imageTextures_[i]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, images[i].width, images[i].height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, images[i].rgba.data());
        // Counted before the pixels are dropped, since the size is 0 afterwards. From here on the
        // GL texture holds the picture and the CPU copy is gone.
        uploaded_ += images[i].rgba.size();
        images[i].uploaded = true;
        images[i].rgba.clear();
        images[i].rgba.shrink_to_fit();
    }
}

// Turns a draw command's texture id into a GL name. An image slot beyond the uploaded textures
// falls back to the font texture as well.
unsigned GlRenderer::TextureFor(uintptr_t id) const {
    if (!UIImages::IsImageId(id)) return fontTexture_;  // everything else draws from the font atlas
    size_t slot = UIImages::SlotOf(id);
    return slot < imageTextures_.size() ? imageTextures_[slot] : fontTexture_;
}

void GlRenderer::DrawInterface(FrameBuilder& frame, glm::ivec2 pixels) {
    ImDrawData* data = frame.DrawData();
    // Both uploads precede the early return, so textures stay current even in a frame with nothing
    // to draw, and they precede the TextureFor lookups that depend on them.
    UploadFont(frame);
    UploadImages(frame);
    if (!data || data->CmdListsCount == 0) return;
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_SCISSOR_TEST);
    glUseProgram(uiProgram_);
    float w = static_cast<float>(pixels.x), h = static_cast<float>(pixels.y);
    // Column by column, this maps pixels with the origin at the top left to clip space: x = 0
    // gives -1 and x = w gives 1, while y = 0 gives 1 and y = h gives -1. At w = 800, x = 400
    // becomes 400 * 2 / 800 - 1 = 0.
    const float proj[16] = {2.0f / w, 0, 0, 0, 0, -2.0f / h, 0, 0, 0, 0, -1, 0, -1, 1, 0, 1};
    glUniformMatrix4fv(uUiProj_, 1, GL_FALSE, proj);
    glUniform1i(uUiTex_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, fontTexture_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    // Points the three attributes at a given first vertex of the bound buffer. Colours are four
    // bytes normalised to 0..1, so 255 reaches the shader as 1.0.
    auto pointAttributes = [](size_t baseVertex) {
        size_t base = baseVertex * sizeof(ImDrawVert);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                              Offset(base + offsetof(ImDrawVert, pos)));
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                              Offset(base + offsetof(ImDrawVert, uv)));
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                              Offset(base + offsetof(ImDrawVert, col)));
    };
    // Tracks the bound texture across lists, so a bind happens only when a command needs a
    // different one.
    unsigned bound = fontTexture_;
    for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImDrawList* list = data->CmdLists[l];
        // Each list replaces the contents of the same two buffers, so its commands must be drawn
        // before the next list is uploaded.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->VtxBuffer.Size * sizeof(ImDrawVert)),
                     list->VtxBuffer.Data, GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(list->IdxBuffer.Size * sizeof(ImDrawIdx)), list->IdxBuffer.Data,
                     GL_STREAM_DRAW);
        uploaded_ += list->VtxBuffer.Size * sizeof(ImDrawVert) + list->IdxBuffer.Size * sizeof(ImDrawIdx);
        // Matches no real offset, so the first command drawn from each list sets the attribute
        // pointers.
        size_t pointed = static_cast<size_t>(-1);
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            // Commands with a user callback are passed over and the callback is not run.
            if (cmd.UserCallback || cmd.ElemCount == 0) continue;
            if (unsigned tex = TextureFor(reinterpret_cast<uintptr_t>(cmd.TextureId)); tex != bound) {
                glBindTexture(GL_TEXTURE_2D, tex);
                bound = tex;
            }
            float x0 = cmd.ClipRect.x, y0 = cmd.ClipRect.y, x1 = cmd.ClipRect.z, y1 = cmd.ClipRect.w;
            if (x1 <= x0 || y1 <= y0) continue;
            // ES 3.0 has no base-vertex draws: point the attributes at the command's first vertex.
            if (pointed != cmd.VtxOffset) {
                pointAttributes(cmd.VtxOffset);
                pointed = cmd.VtxOffset;
            }
            // ImGui measures clip rectangles from the top, glScissor from the bottom. With h =
            // 600, a rectangle from y 100 to 150 starts at 600 - 150 = 450 and is 50 high.
            glScissor(static_cast<int>(x0), static_cast<int>(h - y1), static_cast<int>(x1 - x0),
                      static_cast<int>(y1 - y0));
            // Indices count from the command's first vertex, set above, which lets 16-bit indices
            // reach lists of more than 65536 vertices. IdxOffset counts indices and is converted
            // to bytes.
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount),
                           sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                           Offset(cmd.IdxOffset * sizeof(ImDrawIdx)));
            ++drawCalls_;
        }
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
}

// Closes any earlier target, then makes a new one and leaves it bound for drawing. False means
// none could be made, and the default framebuffer is bound again.
bool GlRenderer::BeginOffscreen(glm::ivec2 pixels) {
    EndOffscreen();
    // Four samples a pixel where the driver has them: edges come out smooth.
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    samples_ = std::min(4, static_cast<int>(most));
    // Builds one framebuffer, leaves it bound and reports whether it is complete. A `depth` of ~0u
    // on entry asks for no depth buffer; 0 samples gives ordinary storage.
    auto target = [&](unsigned& fbo, unsigned& colour, unsigned& depth, int samples) {
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glGenRenderbuffers(1, &colour);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, pixels.x, pixels.y);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        if (depth != ~0u) {
            glGenRenderbuffers(1, &depth);
            glBindRenderbuffer(GL_RENDERBUFFER, depth);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, pixels.x,
                                             pixels.y);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        }
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    };
    bool ok = true;
    if (samples_ > 1) {
        unsigned none = ~0u;
        // glReadPixels cannot read a multisampled framebuffer, so a plain colour-only one is made
        // to resolve into. It comes first so that fbo_ is the one left bound for drawing.
        ok = target(resolveFbo_, resolveColour_, none, 0);
        if (ok) ok = target(fbo_, fboColour_, fboDepth_, samples_);
        if (!ok) {  // no multisampled target: draw straight into a plain one
            EndOffscreen();
            samples_ = 0;
        }
    }
    // Reached when the driver offers at most one sample or the multisampled attempt failed.
    // resolveFbo_ is 0 here, which tells ReadOffscreen to read fbo_ directly.
    if (samples_ <= 1) {
        samples_ = 0;
        ok = target(fbo_, fboColour_, fboDepth_, 0);
    }
    if (!ok) EndOffscreen();
    offscreenSize_ = pixels;
    return ok;
}

// Returns the offscreen picture as RGBA rows from the top down. It expects the target from
// BeginOffscreen to be bound still, and leaves it bound so that drawing can go on.
std::vector<unsigned char> GlRenderer::ReadOffscreen() {
    if (resolveFbo_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
        // The blit averages the samples into one value per pixel. Source and destination
        // rectangles are equal because a multisample resolve may not scale.
        glBlitFramebuffer(0, 0, offscreenSize_.x, offscreenSize_.y, 0, 0, offscreenSize_.x, offscreenSize_.y,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
    }
    std::vector<unsigned char> pixels = ReadPixels(offscreenSize_);
    if (resolveFbo_) glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    return pixels;
}

// Rebinds the default framebuffer and frees whichever offscreen objects exist. Names are zeroed
// afterwards, so a repeated call deletes nothing; BeginOffscreen relies on this for both its fresh
// start and its failure paths.
void GlRenderer::EndOffscreen() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    for (unsigned* f : {&fbo_, &resolveFbo_})
        if (*f) glDeleteFramebuffers(1, f);
    for (unsigned* r : {&fboColour_, &fboDepth_, &resolveColour_})
        if (*r) glDeleteRenderbuffers(1, r);
    fbo_ = fboColour_ = fboDepth_ = resolveFbo_ = resolveColour_ = 0;
}

// Reads from the framebuffer bound at the moment, starting at its lower left corner, and returns
// four bytes a pixel with the top row first.
std::vector<unsigned char> GlRenderer::ReadPixels(glm::ivec2 pixels) {
    std::vector<unsigned char> rows(static_cast<size_t>(pixels.x) * pixels.y * 4);
    // Rows are packed without padding, matching the stride used for the flip.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, pixels.x, pixels.y, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL's first row is the bottom one.
    const size_t stride = static_cast<size_t>(pixels.x) * 4;
    std::vector<unsigned char> top(rows.size());
    // With a height of 3, output row 0 comes from source row 2, row 1 from row 1 and row 2 from
    // row 0.
    for (int y = 0; y < pixels.y; ++y)
        std::copy_n(&rows[static_cast<size_t>(pixels.y - 1 - y) * stride], stride,
                    &top[static_cast<size_t>(y) * stride]);
    for (size_t i = 3; i < top.size(); i += 4) top[i] = 255;  // the window is opaque
    return top;
}

}  // namespace engine
