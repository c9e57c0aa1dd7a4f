// The listener the bridge hands to the native layer (setListener). The native layer calls
// sendToOmbrel with each message; the listener logs it, traces it as "native<..." and passes it
// to the bridge (AdsManagerInfo::Instance). A message that arrives when no bridge exists is
// logged and dropped.
#pragma once

#include <string>
#include <string_view>

#include "platform/native.h"

namespace brak {

class ExActivityListener : public NativeListener {
 public:
  // The native interface this listener stands for on the Android side.
  static constexpr std::string_view kInterfaceName = "com.quorvane.tembrik.ExActivityListener";

  void sendToOmbrel(const std::string& message) override;
};

}  // namespace brak
