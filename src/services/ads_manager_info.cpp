/*
 * Carries requests from the game's screens to the native layer as JSON text and routes the answers
 * back. A request stores its callback in one of two slots, then sends a numbered command;
 * ReceiveJavaMessage later picks the slot to fire from the answer's command and flag. Videos,
 * interstitials and banners share the success slot, so a newer request of another kind also
 * replaces the pending callback. OnCreate has to find the native layer first: until then
 * sendToNative drops what it is given.
 */
#include "services/ads_manager_info.h"

#include <charconv>
#include <exception>
#include <memory>

#include <nlohmann/json.hpp>

#include "platform/data_file.h"
#include "platform/log.h"
#include "platform/singleton.h"
#include "platform/web.h"
#include "platform/world.h"
#include "services/const.h"
#include "services/ex_activity_listener.h"
#include "services/request_server.h"

namespace brak {
namespace {

// A whole decimal integer such as "8" or "-6"; anything else is not a command number.
bool parseInt(const std::string& text, int& out) {
  const char* first = text.data();
  const char* last = first + text.size();
  if (first == last) return false;
  // from_chars skips no blanks, takes no plus sign and reports overflow through ec, while the end
  // check refuses trailing text: "-6" passes, but " 8", "+8" and "8a" fail.
  auto [end, ec] = std::from_chars(first, last, out);
  return ec == std::errc() && end == last;
}

// Runs a callback that came from a screen, unless that screen is gone; a failure in it must not
// reach the frame loop.
void fire(AdsManagerInfo::Action& slot) {
  // Emptied before it runs, so that a callback may place a new request in the same slot.
  AdsManagerInfo::Action callback = std::move(slot);
  // A move need not leave its source empty, so the slot is cleared explicitly; a second answer
  // then finds nothing to run.
  slot = AdsManagerInfo::Action();
  if (!callback.alive()) return;
  try {
    callback();
  } catch (const std::exception& e) {
    logLine(std::string("AdsManagerInfo: an ad callback failed: ") + e.what());
  }
}

}  // namespace

void AdsManagerInfo::OnCreate() {
  // A later copy stops here, before it could replace the listener or send a second init message.
  if (!claimPersistentInstance(Instance, this)) return;
  if (!isOpen) return;
  jo = world().service<NativeLayer>();
  if (!jo) {
    logLine("AdsManagerInfo: no native layer; ads are off");
    return;
  }
  // The listener is registered before the init message goes out, so that an answer to it has a
  // receiver.
  jo->setListener(std::make_shared<ExActivityListener>());
  checkInit();
}

void AdsManagerInfo::checkInit() {
  logLine(std::string("==================================checkInit ") + (hasInit ? "true" : "false"));
  if (hasInit) return;
  hasInit = true;
  sendToNative(
      {{"cmd", std::to_string(Const::NATIVE_CMD_INIT_AD)}, {"exit", Const::forceToExit ? "1" : "0"}});
}

void AdsManagerInfo::sendToNative(const Message& message) {
  if (!jo) return;
  // The ordered type keeps members as they were inserted, where plain json would sort them by
  // name.
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  for (const auto& [key, value] : message) object[key] = value;
  // Indent -1 puts the whole object on one line; invalid UTF-8 in a value, such as an
  // interstitial's name, becomes a replacement character instead of making dump throw.
  const std::string text = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  world().trace("native>" + text);
  jo->receiveOmbrelMessage(text);
}

void AdsManagerInfo::PlayAdsVideo(Action onSuccessful) {
  if (!isOpen) return;
  // The slot is filled before the command is sent, so even an answer given during the send would
  // find its callback.
  onRewardedSuccessful = std::move(onSuccessful);
  sendToNative({{"cmd", std::to_string(Const::CMD_SHOW_VIEDO)}});
}

void AdsManagerInfo::PlayAdsVideoFail(Action onFail) {
  if (!isOpen) return;
  onRewardedFail = std::move(onFail);
  sendToNative({{"cmd", std::to_string(Const::CMD_SHOW_VIEDO_FAIL)}});
}

void AdsManagerInfo::AddInsertScreenAds(Action onSuccessful, const std::string& name) {
  if (!isOpen) return;
  onRewardedSuccessful = std::move(onSuccessful);
  if (!jo) return;  // no native layer to ask: the message is not even made
  sendToNative({{"cmd", std::to_string(Const::CMD_SHOW_INTERSTITIAL)}, {"name", name}});
}

void AdsManagerInfo::ShowBanner(Action onSuccessful) {
  if (!isOpen) return;
  onRewardedSuccessful = std::move(onSuccessful);
  sendToNative({{"cmd", std::to_string(Const::CMD_SHOW_BANNER)}});
}

void AdsManagerInfo::HideBanner(Action onSuccessful) {
  if (!isOpen) return;
  onRewardedSuccessful = std::move(onSuccessful);
  sendToNative({{"cmd", std::to_string(Const::CMD_HIDE_BANNER)}});
}

void AdsManagerInfo::ReceiveVideoReward() { fire(onRewardedSuccessful); }
void AdsManagerInfo::ReceiveVideoFail() { fire(onRewardedFail); }

void AdsManagerInfo::ReceiveJavaMessage(const std::string& message) {
  // One object whose members are all strings; anything else is a malformed message.
  const auto parsed = jsonDepthWithin(message) ? nlohmann::json::parse(message, nullptr, false)
                                               : nlohmann::json(nlohmann::json::value_t::discarded);
  // Parsing does not throw here: broken JSON comes back as a discarded value, and text nested too
  // deeply is given the same value unparsed, so both end in the log line below.
  bool wellFormed = !parsed.is_discarded() && parsed.is_object();
  if (wellFormed)
    for (const auto& member : parsed.items())
      if (!member.value().is_string()) wellFormed = false;
  if (!wellFormed) {
    logLine("======================ReceiveJavaMessage erro " + message);
    return;
  }
  const auto cmdMember = parsed.find("cmd");
  int cmd = 0;
  // The number travels as text: {"cmd":"8"} is accepted, while {"cmd":8} was already refused
  // above, which is what lets get<std::string> run without a type error.
  if (cmdMember == parsed.end() || !parseInt(cmdMember->get<std::string>(), cmd)) {
    logLine("AdsManagerInfo: a native message without a command number, ignored: " + message);
    return;
  }
  const auto flagMember = parsed.find(std::string(Const::FLAG));
  const bool flagTrue = flagMember != parsed.end() && flagMember->get<std::string>() == Const::FLAG_TRUE;
  switch (cmd) {
    case Const::CMD_CLOSE_VIEDO:
      // A video closed without the reward leaves both slots as they are.
      if (flagTrue) ReceiveVideoReward();
      break;
    case Const::CMD_CLOSE_INTERSTITIAL:
      // {"cmd":"9","flag":"1"} fires the success slot; another flag value, or no flag at all,
      // fires the failure slot.
      if (flagTrue)
        ReceiveVideoReward();
      else
        ReceiveVideoFail();
      break;
    default:
      break;
  }
}

Sequence AdsManagerInfo::RequestServer() {
  Web* web = world().service<Web>();
  if (!web) {
    logLine("RequestServer: no web service; switches unchanged");
    co_return;
  }
  if (Const::SERVER_URL.empty()) {
    logLine("RequestServer: no SERVER_URL in the settings; switches unchanged");
    co_return;
  }
  const WebCallRef call = web->postForm(
      Const::SERVER_URL,
      {{"gameid", Const::GAME_ID}, {"platid", Const::PLAT_ID}, {"versionnumber", Const::VERSION_CODE}});
  // The sequence is suspended here until the call finishes; `call` lives in the coroutine's frame,
  // so its reply can still be read on resuming.
  co_await WaitForWeb(call);
  if (!call->reply.ok) {
    logLine("RequestServer: " + call->reply.error);
    co_return;
  }
  logLine("===================" + call->reply.text);
  ApplyServerReply(call->reply.text);
}

}  // namespace brak
