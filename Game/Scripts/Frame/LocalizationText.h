#pragma once
// Shows the translation of `Key` on the Text control of its object, and shows it
// again in the new language whenever LanguageChanged is sent.
#include <string>

#include "Game/Scripts/Frame/EventID.h"
#include "Game/Scripts/Frame/LocalizationManager.h"
#include "platform/core/Scene.h"

class LocalizationText final : public engine::Component {
    ENGINE_COMPONENT(LocalizationText)

    std::string Key;
    LanguageID Language = LanguageID::English;  // the language last shown
    bool m_isRegister = false;                  // subscribed to LanguageChanged

    void Reflect(engine::Fields& f) override;
    // When the localisation service exists: show the text and follow language changes.
    void Start() override;
    void OnDestroy() override;

    // Sets the key and shows its text.
    void ChangeKey(const std::string& key);
    // Re-reads the player's language and shows the key's text in it. An object
    // without a Text control logs a warning and shows nothing.
    void Refresh();

private:
    void OnLanguageChanged(int eventId, const EventArgs& args);
};
