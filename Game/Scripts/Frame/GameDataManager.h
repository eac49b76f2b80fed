#pragma once
// The player's progress in the preferences store: the typed operations on any
// key, through the one codec (StoreCodec.h, which lists the encodings and how a
// damaged entry reads). Every operation reads or writes engine::Prefs() at once;
// nothing is cached.
//
// The keys themselves live with their owners (StoredKey.h): the wallet's with
// the wallet, an area's with the area ... KeyTable() gathers them from the
// modules.
#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Game/Scripts/Frame/StoredObject.h"
#include "platform/core/Services.h"

class GameDataManager {
    ENGINE_SERVICE(GameDataManager)
public:
    using TimePoint = StoreCodec::TimePoint;
    using Encoding = StoreCodec::Encoding;
    using KeyInfo = StoredKeyInfo;

    GameDataManager() = default;

    void SetInt(std::string_view key, int value) { StoreCodec::WriteInt(key, value); }
    int GetInt(std::string_view key, int DefaultValue) { return StoreCodec::ReadInt(key, DefaultValue); }
    void SetFloat(std::string_view key, float value) { StoreCodec::WriteFloat(key, value); }
    float GetFloat(std::string_view key, float DefaultValue) {
        return StoreCodec::ReadFloat(key, DefaultValue);
    }
    void SetString(std::string_view key, std::string_view value) { StoreCodec::WriteString(key, value); }
    std::string GetString(std::string_view key, std::string_view DefaultValue) {
        return StoreCodec::ReadString(key, DefaultValue);
    }
    void SetBool(std::string_view key, bool value) { StoreCodec::WriteBool(key, value); }
    bool GetBool(std::string_view key, bool DefaultValue) { return StoreCodec::ReadBool(key, DefaultValue); }
    void SetDouble(std::string_view key, double value) { StoreCodec::WriteDouble(key, value); }
    // The default goes through the text form too, so it is rounded to 15 digits.
    double GetDouble(std::string_view key, double DefaultValue) {
        return StoreCodec::ReadDouble(key, DefaultValue);
    }

    template <typename T>
    void SetObject(std::string_view key, const T& value) {
        StoreObject<T>::Write(key, value, {});
    }
    // Absent or empty text gives the default; so does unreadable text (logged).
    template <typename T>
    T GetObject(std::string_view key, T DefaultValue) {
        std::optional<T> read = StoreObject<T>::Read(key, {});
        return read ? std::move(*read) : std::move(DefaultValue);
    }

    // Dates and time stamps, stored with the double encoding.
    void SetDate(std::string_view key, TimePoint value) { StoreCodec::WriteDate(key, value); }
    TimePoint GetDate(std::string_view key, TimePoint DefaultValue) {
        return StoreCodec::ReadDate(key, DefaultValue);
    }
    void SetTimeStamp(std::string_view key, TimePoint value) { StoreCodec::WriteTimeStamp(key, value); }
    double GetTimeStamp(std::string_view key, double DefaultValue) {
        return StoreCodec::ReadTimeStamp(key, DefaultValue);
    }

    bool HasKey(std::string_view key);
    // Deletes the key; an absent key is logged as an error and nothing changes.
    void DeleteKey(std::string_view key);
    // Deletes every key, including keys the game itself never uses.
    void DeleteAll();

    // Every key the game stores, as the modules declare them, in module order.
    static std::span<const KeyInfo> KeyTable();
};
