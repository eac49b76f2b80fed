/*
 * Keeps one Text control showing the translation of a key. Start draws the text once and then
 * subscribes to language changes; each later event, and each ChangeKey, goes through the same
 * Refresh. m_isRegister records whether the subscription was made, so OnDestroy undoes only what
 * Start did.
 */
#include "Game/Scripts/Frame/LocalizationText.h"

#include "Game/Scripts/Frame/EventManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Services.h"
#include "platform/core/UI.h"

void LocalizationText::Reflect(engine::Fields& f) {
    f("Key", Key);
}

void LocalizationText::Start() {
    // Leaving here keeps m_isRegister false, so the component neither follows later language
    // changes nor unsubscribes.
    if (!engine::Engine::Current().Get<engine::ServiceRegistry>().Has<LocalizationManager>()) return;
    Refresh();
    GameEntry::Event()->Register(EventID::LanguageChanged,
                                 EventHandler::Of<&LocalizationText::OnLanguageChanged>(this));
    m_isRegister = true;
}

// Destruction can come when the engine or the event bus is already gone, so both are tested before
// use. The handler is built from the same method and object as in Start, to name the same
// subscription.
void LocalizationText::OnDestroy() {
    if (!m_isRegister || !engine::Engine::HasCurrent()) return;
    m_isRegister = false;
    auto& services = engine::Engine::Current().Get<engine::ServiceRegistry>();
    if (EventManager* bus = services.Peek<EventManager>())
        bus->UnRegister(EventID::LanguageChanged,
                        EventHandler::Of<&LocalizationText::OnLanguageChanged>(this));
}

void LocalizationText::ChangeKey(const std::string& key) {
    Key = key;
    Refresh();
}

void LocalizationText::Refresh() {
    auto& services = engine::Engine::Current().Get<engine::ServiceRegistry>();
    LocalizationManager* localization = services.Peek<LocalizationManager>();
    if (!localization) return;
    // Set before the search for the Text control, so Language is updated even when there is
    // nothing to draw on.
    Language = LocalizationManager::PlayerLanguage();
    engine::Text* text = GetGameObject().GetComponent<engine::Text>();
    if (!text) {
        engine::Log::Warning(engine::Cat("LocalizationText on \"", GetGameObject().Name(),
                                         "\" has no Text to show \"", Key, "\""));
        return;
    }
    text->text = localization->GetValue(Key, Language);
}

void LocalizationText::OnLanguageChanged(int eventId, const EventArgs& args) {
    (void)eventId;
    (void)args;
    Refresh();
}
