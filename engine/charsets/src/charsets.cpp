#include "trelvane/charsets.h"

#include "trelvane/translatable.h"

namespace trelvane {
namespace {

struct CatalogueEntry {
  std::string_view short_name;
  std::string_view item_text;
};

// Indexed by CharsetIndex + 1: "autodetect" first, as the input list has it. The window
// shows the item texts translated.
constexpr std::array<CatalogueEntry, kCharsetCount + 1> kCatalogue = {{
    {"autodetect", TRELVANE_TRANSLATABLE("WindowText", "Autodetect Lithuanian charset")},
    {"ASCII", TRELVANE_TRANSLATABLE("WindowText", "ASCII")},
    {"772/774/775",
     TRELVANE_TRANSLATABLE("WindowText",
                           "772 / Lithuanian Standard LST 1284:1993 (Lithuanian and Russian characters) ; "
                           "774 / Lithuanian Standard LST 1283:1993 (Lithuanian and English characters) ; "
                           "775 (Microsoft)")},
    {"770", TRELVANE_TRANSLATABLE("WindowText", "770 / IBM Baltic / Lithuanian Standard RST 1095-89")},
    {"771/773/KBL", TRELVANE_TRANSLATABLE("WindowText",
                                          "771 / KBL / Baltic Amadeus (Lithuanian and Russian characters) ; "
                                          "773 Lithuanian (mix of 771 and 775)")},
    {"Windows-1257",
     TRELVANE_TRANSLATABLE("WindowText", "Windows-1257 / IBM Baltic RIM ; Latin-7 / ISO-8859-13")},
    {"ISO-8859-4", TRELVANE_TRANSLATABLE("WindowText", "Latin-4 / ISO-8859-4 ; Latin-6 / ISO-8859-10")},
    {"UTF-8 BOM", TRELVANE_TRANSLATABLE("WindowText", "UTF-8 BOM (byte order mark)")},
    {"UTF-8", TRELVANE_TRANSLATABLE("WindowText", "UTF-8")},
}};

const CatalogueEntry* Find(CharsetIndex charset) {
  if (charset < kAutodetect || charset >= kCharsetCount) return nullptr;
  return &kCatalogue[static_cast<std::size_t>(charset + 1)];
}

}  // namespace

std::string_view CharsetShortName(CharsetIndex charset) {
  const CatalogueEntry* entry = Find(charset);
  return entry ? entry->short_name : std::string_view{};
}

std::string_view CharsetItemText(CharsetIndex charset) {
  const CatalogueEntry* entry = Find(charset);
  return entry ? entry->item_text : std::string_view{};
}

}  // namespace trelvane
