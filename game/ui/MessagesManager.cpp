/*
 * Turns notification requests into hidden copies of a template and shows a few at a time.
 * SendNotification creates and fills each copy and appends it to messagesQueue; LateUpdate moves
 * entries to messagesObjects while there is room, then activates, ages and finally destroys them.
 * Notify is the static way in and goes through Instance, which Awake sets and OnDestroy clears.
 */
#include "game/ui/MessagesManager.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "game/ui/MessageObject.h"

using engine::SceneObject;

ENGINE_REGISTER(MessagesManager) {
    t.Field("logTransform", &MessagesManager::logTransform);
    t.Field("messageTemplate", &MessagesManager::messageTemplate);
}

void MessagesManager::Awake() { Instance = this; }

void MessagesManager::OnDestroy() {
    // If another manager has taken over Instance in the meantime, it must stay registered.
    if (Instance.get() == this) Instance.Reset();
}

void MessagesManager::Notify(const std::string& messageText, MessageType type) {
    if (MessagesManager* m = Instance.get()) m->SendNotification(messageText, type);
    else engine::Log::Info("Notification: ", messageText);
}

void MessagesManager::SendNotification(const std::string& messageText, int messageType) {
    SceneObject* tmpl = messageTemplate.get();
    if (!tmpl) {
        engine::Log::Warning("MessagesManager: no notification template; \"", messageText, "\" not shown");
        return;
    }
    SceneObject* copy = SceneObject::Instantiate(*tmpl, logTransform.get() ? logTransform.get() : transform());
    MessageObject* msg = copy->GetComponent<MessageObject>();
    if (!msg) {
        engine::Log::Warning("MessagesManager: the notification template has no MessageObject");
        SceneObject::Destroy(copy);
        return;
    }
    msg->Init(messageText, messageType);
    messagesQueue.emplace_back(msg);
    // A waiting copy stays hidden, and its lifetime starts to run only once LateUpdate takes it
    // from the queue.
    copy->SetActive(false);
}

void MessagesManager::LateUpdate() {
    // This runs before the expiry pass, so a place freed below is filled on the next frame.
    while (static_cast<int>(messagesObjects.size()) < kMaxShown && !messagesQueue.empty()) {
        engine::Ref<MessageObject> next = messagesQueue.front();
        messagesQueue.pop_front();
        // A copy destroyed while it waited is dropped without taking up a place.
        if (next) messagesObjects.push_back(next);
    }
    const float dt = engine::Time::deltaTime();
    for (std::size_t i = 0; i < messagesObjects.size();) {
        MessageObject* m = messagesObjects[i].get();
        if (!m) {
            messagesObjects.erase(messagesObjects.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        m->gameObject()->SetActive(true);
        if (m->ChangeTime(dt) < 0) {
            SceneObject::Destroy(m->gameObject());
            messagesObjects.erase(messagesObjects.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // Erasing moves the next entry to index i, so i advances only when the current entry
        // stays.
        ++i;
    }
}
