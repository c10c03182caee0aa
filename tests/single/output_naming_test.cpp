#include "trelvane/output_naming.h"

#include <gtest/gtest.h>

#include <string>

namespace trelvane {
namespace {

struct WorkedRow {
  const char* input;
  const char* mode0;
  const char* mode1;
  const char* mode2;
};

// Raw strings: every backslash below is one character of the name.
const WorkedRow kWindowsTable[] = {
    {R"(C:\docs\letter.txt)", R"(C:\docs\letter_out.txt)", R"(C:\docs\letter_out.txt)",
     R"(C:\docs\letter.ffdata)"},
    {R"(C:\docs\data.xml)", R"(C:\docs\data_out.xml)", R"(C:\docs\data_out.txt)", R"(C:\docs\data.ffdata)"},
    {R"(C:\docs\README)", R"(C:\docs\README_out)", R"(C:\docs\README_out.txt)", R"(C:\docs\README.ffdata)"},
    {R"(C:\docs\arch.tar.gz)", R"(C:\docs\arch.tar_out.gz)", R"(C:\docs\arch.tar_out.txt)",
     R"(C:\docs\arch.tar.ffdata)"},
    {R"(C:\docs\file.)", R"(C:\docs\file_out.)", R"(C:\docs\file_out.txt)", R"(C:\docs\file.ffdata)"},
    {R"(C:\docs\.profile)", R"(C:\docs\.profile_out)", R"(C:\docs\.profile_out.txt)",
     R"(C:\docs\.profile.ffdata)"},
    {R"(C:\dir.d\file)", R"(C:\dir.d\file_out)", R"(C:\dir.d\file_out.txt)", R"(C:\dir.d\file.ffdata)"},
    {R"(C:\a.txt)", R"(C:\\a_out.txt)", R"(C:\\a_out.txt)", R"(C:\a.ffdata)"},
    {R"(C:/docs/a.txt)", R"(C:/docs\a_out.txt)", R"(C:/docs\a_out.txt)", R"(C:/docs/a.ffdata)"},
    {R"(C:a.txt)", R"(C:\a_out.txt)", R"(C:\a_out.txt)", R"(C:a.ffdata)"},
    {R"(a.txt)", R"(\a_out.txt)", R"(\a_out.txt)", R"(a.ffdata)"},
    {R"(\\srv\share\a.txt)", R"(\\srv\share\a_out.txt)", R"(\\srv\share\a_out.txt)",
     R"(\\srv\share\a.ffdata)"},
    // Further Windows cases.
    {R"(C:\docs\a_out.txt)", R"(C:\docs\a_out_out.txt)", R"(C:\docs\a_out_out.txt)",
     R"(C:\docs\a_out.ffdata)"},
    {R"(C:\docs\form.ffdata)", R"(C:\docs\form_out.ffdata)", R"(C:\docs\form_out.txt)",
     R"(C:\docs\form.ffdata)"},
    {R"(C:\docs\)", R"(C:\docs\_out)", R"(C:\docs\_out.txt)", R"(C:\docs\.ffdata)"},
    {R"(\a.txt)", R"(\\a_out.txt)", R"(\\a_out.txt)", R"(\a.ffdata)"},
};

const WorkedRow kPosixTable[] = {
    {"/home/a/letter.txt", "/home/a/letter_out.txt", "/home/a/letter_out.txt", "/home/a/letter.ffdata"},
    {"letter.txt", "letter_out.txt", "letter_out.txt", "letter.ffdata"},
    {"/a.txt", "/a_out.txt", "/a_out.txt", "/a.ffdata"},
    {"docs/.profile", "docs/.profile_out", "docs/.profile_out.txt", "docs/.profile.ffdata"},
    {"/srv/dir.d/file", "/srv/dir.d/file_out", "/srv/dir.d/file_out.txt", "/srv/dir.d/file.ffdata"},
    {"/srv//a.txt", "/srv//a_out.txt", "/srv//a_out.txt", "/srv//a.ffdata"},
    // '\' and ':' are ordinary characters of a POSIX file name.
    {R"(/tmp/C:\x.y\note)", R"(/tmp/C:\x_out.y\note)", R"(/tmp/C:\x_out.txt)", R"(/tmp/C:\x.ffdata)"},
    {"/tmp/a:b.txt", "/tmp/a:b_out.txt", "/tmp/a:b_out.txt", "/tmp/a:b.ffdata"},
    {"/home/ąžuolas/laiškas.txt", "/home/ąžuolas/laiškas_out.txt", "/home/ąžuolas/laiškas_out.txt",
     "/home/ąžuolas/laiškas.ffdata"},
};

void ExpectTable(PathStyle style, const WorkedRow* begin, const WorkedRow* end) {
  for (const WorkedRow* row = begin; row != end; ++row) {
    SCOPED_TRACE(row->input);
    EXPECT_EQ(ProposeOutputFileName(row->input, NamingMode::kOutSuffix, style), row->mode0);
    EXPECT_EQ(ProposeOutputFileName(row->input, NamingMode::kOutTxt, style), row->mode1);
    EXPECT_EQ(ProposeOutputFileName(row->input, NamingMode::kFfdata, style), row->mode2);
  }
}

TEST(OutputNaming, WindowsWorkedTable) {
  ExpectTable(PathStyle::kWindows, std::begin(kWindowsTable), std::end(kWindowsTable));
}

TEST(OutputNaming, PosixNames) {
  ExpectTable(PathStyle::kPosix, std::begin(kPosixTable), std::end(kPosixTable));
}

TEST(OutputNaming, EmptyInputEmptiesTheOutputInEveryMode) {
  for (PathStyle style : {PathStyle::kWindows, PathStyle::kPosix})
    for (int mode : {-1, 0, 1, 2, 3}) EXPECT_EQ(ProposeOutputFileName("", NamingModeAt(mode), style), "");
}

TEST(OutputNaming, NoSelectionProposesNothing) {
  for (int mode : {-1, 3, -2})
    EXPECT_EQ(ProposeOutputFileName(R"(C:\a.txt)", NamingModeAt(mode), PathStyle::kWindows), std::nullopt);
}

TEST(OutputNaming, NamePieces) {
  struct Row {
    PathStyle style;
    const char* name;
    const char* directory;
    const char* name_part;
    const char* extension;
    const char* stem;
  };
  const Row rows[] = {
      {PathStyle::kWindows, R"(C:\)", R"(C:\)", "", "", ""},
      {PathStyle::kWindows, R"(\\srv)", R"(\\)", "srv", "", "srv"},
      {PathStyle::kWindows, R"(\x)", R"(\)", "x", "", "x"},
      {PathStyle::kWindows, R"(C:\dir.d\)", R"(C:\dir.d)", "", "", ""},
      {PathStyle::kWindows, R"(dir/sub\a.b.c)", R"(dir/sub)", "a.b.c", ".c", "a.b"},
      // After a drive colon a leading dot still counts, as the rule reads.
      {PathStyle::kWindows, R"(C:.txt)", "C:", ".txt", ".txt", ""},
      {PathStyle::kPosix, "/", "/", "", "", ""},
      {PathStyle::kPosix, "//x", "//", "x", "", "x"},
      {PathStyle::kPosix, R"(a\b.txt)", "", R"(a\b.txt)", ".txt", R"(a\b)"},
      {PathStyle::kPosix, "/d/.", "/d", ".", "", "."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(DirectoryPart(row.name, row.style), row.directory);
    EXPECT_EQ(NamePart(row.name, row.style), row.name_part);
    EXPECT_EQ(Extension(row.name, row.style), row.extension);
    EXPECT_EQ(Stem(row.name, row.style), row.stem);
  }
}

TEST(OutputNaming, EFormFillerCharsetCoupling) {
  struct Row {
    int mode;
    CharsetIndex before;
    CharsetIndex after;
  };
  const Row rows[] = {
      {0, kUtf8, kUtf8Bom}, {1, kUtf8, kUtf8Bom}, {0, kKbl, kKbl}, {1, kUtf8Bom, kUtf8Bom},
      {2, kUtf8Bom, kUtf8}, {2, kAscii, kUtf8},   {2, 20, kUtf8},  {-1, kUtf8, kUtf8},
  };
  for (const Row& row : rows)
    EXPECT_EQ(EFormFillerOutputCharset(NamingModeAt(row.mode), row.before), row.after)
        << "mode " << row.mode << " from " << row.before;
}

}  // namespace
}  // namespace trelvane
