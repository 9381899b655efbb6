/*
 * Opens a pass. The name that AskFileName reads is the one that OpenListingFile and AskInputMode
 * open their files under, each in its own directory.
 */
#include "dialogue/pass_files.hpp"

#include <cstdint>

#include "records/crystal_file.hpp"
#include "records/data_directories.hpp"
#include "textio/free_format.hpp"
#include "textio/records.hpp"

namespace crystal {

using textio::Handling;
using textio::ReadStatus;

Flow AskFileName(textio::RecordSource& keyboard, textio::RecordSink& screen, std::string& name) {
  textio::WriteEmptyRecords(screen, 1);
  screen.WriteRecord(" Name of data files ?");
  const ReadStatus status = textio::ReadText(keyboard, kNameLength, name, Handling::EndOfInput);
  return status == ReadStatus::EndOfInput ? Flow::EndSection : Flow::Next;
}

void OpenListingFile(platform::FileSystem& files, platform::TextFile& listing,
                     std::string& listingName, std::string_view directory,
                     std::string_view name) {
  // Keeping an open listing with the same name lets successive passes on one data set append to a
  // single file.
  if (listing.IsOpen() && platform::SameFileName(listingName, name)) return;
  listing.Close();
  listing.Open(files, directory, name);
  listingName = name;
}

void AskInputMode(textio::RecordSource& keyboard, textio::RecordSink& screen,
                  platform::FileSystem& files, std::string_view name, bool& keyboardInput,
                  platform::TextFile& crystalFile) {
  textio::WriteEmptyRecords(screen, 1);
  screen.WriteRecord(" Input from keyboard (0)");
  screen.WriteRecord("    or from file     (1) ?");
  std::int32_t answer = 0;
  textio::ReadFreeFormat(keyboard, {&answer}, Handling::None);
  keyboardInput = answer == 0;
  // The crystal file is opened in either mode; any non-zero answer chooses input from the file.
  crystalFile.Open(files, kCrystalDirectory, name);
}

}  // namespace crystal
