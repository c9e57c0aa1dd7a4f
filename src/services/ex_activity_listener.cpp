/*
 * Passes native messages on to the live bridge. The trace needs a bridge, because the world is
 * reached through it; the log line is written either way.
 */
#include "services/ex_activity_listener.h"

#include "platform/log.h"
#include "platform/world.h"
#include "services/ads_manager_info.h"

namespace brak {

void ExActivityListener::sendToOmbrel(const std::string& message) {
  AdsManagerInfo* bridge = AdsManagerInfo::Instance.get();
  if (bridge) bridge->world().trace("native<" + message);
  logLine("==============" + message);
  if (!bridge) {
    logLine("ExActivityListener: no publisher bridge; message dropped");
    return;
  }
  bridge->ReceiveJavaMessage(message);
}

}  // namespace brak
