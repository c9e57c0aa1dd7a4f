// The device's native layer: the part of the application outside the game that shows rewarded
// videos, interstitials and the banner. The game speaks to it in small JSON text messages, one
// object of string values each; it answers through the listener it was given.
//
// Threads: whatever thread a layer receives its answers on, it hands them to the listener on the
// main thread, at the start of a frame (World::frameStarted), because the listener's callbacks
// change game objects.
#pragma once

#include <memory>
#include <string>

namespace brak {

// Receives the native layer's messages. The bridge's ExActivityListener implements it.
class NativeListener {
 public:
  virtual ~NativeListener() = default;
  // One message from the native layer, exactly as it arrived.
  virtual void sendToOmbrel(const std::string& message) = 0;
};

// A native layer. The desktop stand-in and the external child-process layer implement it.
class NativeLayer {
 public:
  virtual ~NativeLayer() = default;
  // Who gets the messages from now on (the layer keeps it alive); null stops delivery.
  virtual void setListener(std::shared_ptr<NativeListener> listener) = 0;
  // One message to the native layer: a compact JSON object with string values.
  virtual void receiveOmbrelMessage(const std::string& message) = 0;
};

}  // namespace brak
