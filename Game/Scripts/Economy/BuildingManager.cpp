#include "Game/Scripts/Economy/BuildingManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>

#include "Game/Scripts/Frame/GameEntry.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Log.h"
#include "platform/core/WallClock.h"

// --- BuildingData ---------------------------------------------------------------------

double BuildingData::BuildDate() const {
    return StoreCodec::ToOADate(kBuildDate.Get(Name));
}
void BuildingData::SetBuildDate(double oaDate) const {
    kBuildDate.Set(Name, StoreCodec::FromOADate(oaDate));
}
void BuildingData::SetBuildDateNow() const {
    kBuildDate.Set(Name, engine::WallClock::Now());
}
bool BuildingData::InBuilding() const {
    return inBuildingRead_.Get([this] { return kInBuilding.Get(Name); });
}
void BuildingData::SetInBuilding(bool value) const {
    kInBuilding.Set(Name, value);
}

int BuildingData::RemainingTime() const {
    const auto now = engine::WallClock::Now();
    double seconds = StoreCodec::SecondsBetween(kBuildDate.Get(Name), now);
    // The clock went back past the start: count the full wait from now. (Less
    // than a second is the stored date's rounding, not a clock change.)
    if (seconds < -1.0) kBuildDate.Set(Name, now);
    seconds = std::clamp(seconds, 0.0, static_cast<double>(kBuildTime));
    return kBuildTime - static_cast<int>(std::trunc(seconds));
}

// --- BuildingManager ---------------------------------------------------------------------

namespace {

// Reads a layout straight from the text, without building a document first:
// every building's layout is read at start-up, and a document of a layout
// costs several times the parse itself. The rules are the document's: values
// of the wrong type keep their defaults, unknown members are skipped, a later
// duplicate member replaces an earlier one.
class LayoutReader final : public nlohmann::json_sax<nlohmann::json> {
public:
    std::shared_ptr<BuildingData> data = std::make_shared<BuildingData>();
    bool rootIsObject = false;
    bool haveCubes = false;         // the last "Cubes" member was a list
    std::vector<bool> cubeObjects;  // per element of that list: an object
    std::vector<bool> cubeNamed;    // ... with a text "AssetName"

    bool null() override { return Scalar(Kind::Other); }
    bool boolean(bool) override { return Scalar(Kind::Other); }
    bool number_integer(number_integer_t v) override {
        number_ = static_cast<double>(v);
        integer_ = static_cast<int>(v);
        return Scalar(Kind::Integer);
    }
    bool number_unsigned(number_unsigned_t v) override {
        number_ = static_cast<double>(v);
        integer_ = static_cast<int>(v);
        return Scalar(Kind::Integer);
    }
    bool number_float(number_float_t v, const string_t&) override {
        number_ = v;
        return Scalar(Kind::Float);
    }
    bool string(string_t& v) override {
        text_ = &v;
        return Scalar(Kind::Text);
    }
    bool binary(binary_t&) override { return Scalar(Kind::Other); }
    bool start_object(std::size_t) override {
        const Frame at = Enter();
        Frame next = Frame::Skip;
        if (at == Frame::Document) {
            rootIsObject = true;
            next = Frame::Top;
        } else if (at == Frame::Cubes) {
            data->Cubes.emplace_back();
            data->Cubes.back().Index = static_cast<int>(cubeObjects.size());
            cubeObjects.push_back(true);
            cubeNamed.push_back(false);
            next = Frame::Cube;
        } else if (at == Frame::Cube && (key_ == "Pos" || key_ == "EulerAngle")) {
            glm::vec3& v = key_ == "Pos" ? data->Cubes.back().Pos : data->Cubes.back().EulerAngle;
            v = glm::vec3(0.0f);
            vector_ = &v;
            next = Frame::Vector;
        } else {
            Container(at);
        }
        stack_.push_back(next);
        return true;
    }
    bool key(string_t& k) override {
        key_ = k;
        return true;
    }
    bool end_object() override {
        stack_.pop_back();
        return true;
    }
    bool start_array(std::size_t) override {
        const Frame at = Enter();
        Frame next = Frame::Skip;
        if (at == Frame::Top && key_ == "Cubes") {
            haveCubes = true;
            data->Cubes.clear();
            cubeObjects.clear();
            cubeNamed.clear();
            next = Frame::Cubes;
        } else if (at == Frame::Cubes) {
            // Not an object: counted, so the error names its place in the list.
            data->Cubes.emplace_back();
            cubeObjects.push_back(false);
            cubeNamed.push_back(false);
        } else {
            Container(at);
        }
        stack_.push_back(next);
        return true;
    }
    bool end_array() override {
        stack_.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    enum class Frame { Document, Top, Cubes, Cube, Vector, Skip };
    enum class Kind { Integer, Float, Text, Other };

    // What the value starting here belongs to; a member of the root that is
    // not a list undoes an earlier "Cubes" list.
    Frame Enter() {
        const Frame at = stack_.empty() ? Frame::Document : stack_.back();
        if (at == Frame::Top && key_ == "Cubes") haveCubes = false;
        return at;
    }
    // A member of a cube given a value it cannot use: its default.
    void ResetCubeMember() {
        CubeData& c = data->Cubes.back();
        if (key_ == "Index")
            c.Index = static_cast<int>(cubeObjects.size() - 1);
        else if (key_ == "ZPos")
            c.ZPos = 0.0f;
        else if (key_ == "Pos")
            c.Pos = glm::vec3(0.0f);
        else if (key_ == "EulerAngle")
            c.EulerAngle = glm::vec3(0.0f);
        else if (key_ == "LayerName")
            c.LayerName.clear();
        else if (key_ == "AssetName") {
            c.AssetName.clear();
            cubeNamed.back() = false;
        }
    }
    void Container(Frame at) {
        if (at == Frame::Cube) ResetCubeMember();
        if (at == Frame::Top && key_ == "Name") data->Name.clear();
    }
    bool Scalar(Kind kind) {
        const Frame at = Enter();
        switch (at) {
            case Frame::Top:
                if (key_ == "Name") data->Name = kind == Kind::Text ? *text_ : std::string();
                break;
            case Frame::Cubes:
                // Not an object: counted, so the error names its place in the list.
                data->Cubes.emplace_back();
                cubeObjects.push_back(false);
                cubeNamed.push_back(false);
                break;
            case Frame::Cube: {
                CubeData& c = data->Cubes.back();
                const bool number = kind == Kind::Integer || kind == Kind::Float;
                if (key_ == "Index" && kind == Kind::Integer) {
                    c.Index = integer_;
                } else if (key_ == "ZPos" && number) {
                    c.ZPos = static_cast<float>(number_);
                } else if (key_ == "LayerName" && kind == Kind::Text) {
                    c.LayerName = *text_;
                } else if (key_ == "AssetName" && kind == Kind::Text) {
                    c.AssetName = *text_;
                    cubeNamed.back() = !c.AssetName.empty();
                } else {
                    ResetCubeMember();
                }
                break;
            }
            case Frame::Vector:
                if (key_ == "x" || key_ == "y" || key_ == "z") {
                    const bool number = kind == Kind::Integer || kind == Kind::Float;
                    (*vector_)[key_[0] - 'x'] = number ? static_cast<float>(number_) : 0.0f;
                }
                break;
            default:
                break;
        }
        return true;
    }

    std::vector<Frame> stack_;
    std::string key_;
    double number_ = 0.0;
    int integer_ = 0;
    const std::string* text_ = nullptr;
    glm::vec3* vector_ = nullptr;
};

}  // namespace

std::shared_ptr<BuildingData> BuildingManager::Parse(std::string_view text, std::string& error) {
    LayoutReader reader;
    if (!nlohmann::json::sax_parse(text, &reader)) {
        error = "not JSON";
        return nullptr;
    }
    if (!reader.rootIsObject) {
        error = "not an object";
        return nullptr;
    }
    if (!reader.haveCubes) {
        error = "no Cubes list";
        return nullptr;
    }
    for (size_t i = 0; i < reader.cubeObjects.size(); ++i) {
        if (!reader.cubeObjects[i]) {
            error = engine::Cat("cube ", i, " is not an object");
            return nullptr;
        }
        if (!reader.cubeNamed[i]) {
            error = engine::Cat("cube ", i, " names no AssetName");
            return nullptr;
        }
    }
    return std::move(reader.data);
}

std::shared_ptr<const BuildingData> BuildingManager::GetBuildingData(std::string_view fileName) {
    if (auto it = cache_.find(fileName); it != cache_.end()) return it->second;
    std::string path = engine::Cat("BuildingData/", fileName);
    if (fileName.find('.') == std::string_view::npos) path += ".json";
    std::shared_ptr<const BuildingData> result;
    if (std::optional<std::string> text = engine::DataFolder::ReadText(path)) {
        std::string error;
        result = Parse(*text, error);
        if (!result) engine::Log::Error(engine::Cat("building layout \"", path, "\" is damaged: ", error));
    } else {
        engine::Log::Error(engine::Cat("building layout \"", path, "\" is missing"));
    }
    cache_.emplace(std::string(fileName), result);
    return result;
}
