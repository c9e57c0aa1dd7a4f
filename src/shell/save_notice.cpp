/*
 * Keeps its object across scene loads and counts unscaled frame time until the panel is hidden,
 * paused or not.
 */
#include "shell/save_notice.h"

#include "platform/world.h"

namespace brak {

void SaveNotice::OnCreate() { world().keepAcrossLoads(gameObject()); }

void SaveNotice::OnFrame() {
  if (!noticePanel || !noticePanel->activeSelf()) return;
  shownSeconds_ += world().time().unscaledDeltaTime;
  if (shownSeconds_ >= kShowSeconds) noticePanel->setActive(false);
}

}  // namespace brak
