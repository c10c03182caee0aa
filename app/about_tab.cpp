/*
 * Fills a memo with the build's facts and hands clicked addresses to the platform.
 */
#include "about_tab.h"

#include <QPlainTextEdit>

#include "about_links.h"
#include "about_page.h"
#include "memo.h"
#include "platform.h"
#include "ui_Trelvane_unit.h"

namespace trelvane {

AboutTab::AboutTab(Ui::TTrelvaneForm& ui, Platform& platform) : platform_(platform), memo_(*ui.AboutMemo) {}

void AboutTab::Fill(const QString& ini_file_name) {
  const AboutFacts facts = ThisBuildAboutFacts(ini_file_name);
  SetMemoLines(memo_, AboutLines(facts));
  // The addresses come from the same facts as the text, so they match its lines exactly.
  MakeWebAddressesClickable(memo_, {facts.maker_url, facts.online_url},
                            [this](const QString& address) { platform_.OpenWebAddress(address); });
}

}  // namespace trelvane
