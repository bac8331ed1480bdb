#pragma once
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
class Transform;
}
class MessageObject;

// The gameplay canvas's notification list: at most four on screen, in arrival order, each for its
// lifetime in game time (so they freeze while paused).
class MessagesManager : public engine::Behaviour {
    ENGINE_COMPONENT(MessagesManager, engine::Behaviour)
public:
    enum class MessageType { Critical = 0, Damaged = 1, PartDisassemble = 2, Info = 3 };
    static constexpr int kMaxShown = 4;

    static inline engine::Ref<MessagesManager> Instance;

    engine::Ref<engine::Transform> logTransform;
    engine::Ref<engine::SceneObject> messageTemplate;
    std::vector<engine::Ref<MessageObject>> messagesObjects;
    std::deque<engine::Ref<MessageObject>> messagesQueue;

    // Queues a notification of that kind (a whole number outside the kinds counts as Info).
    void SendNotification(const std::string& messageText, int messageType);
    void SendNotification(const std::string& messageText, MessageType type) { SendNotification(messageText, static_cast<int>(type)); }
    // Sends through the live manager; without one the text is only logged.
    static void Notify(const std::string& messageText, MessageType type);

    void Awake() override;
    void OnDestroy() override;
    void LateUpdate() override;
};
