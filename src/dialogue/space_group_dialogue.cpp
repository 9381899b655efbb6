/*
 * Builds the symmetry block of a space group from a generator file. ReadSpaceGroup obtains a file
 * name from the keyboard, the crystal file or the path file, opens it in the generator directory
 * and hands it to BuildFromGeneratorFile. That function reads the symbol, the generators and the
 * centring in that order, and expands the generators into the block. A Restart result closes the
 * file and asks for the next name, so the loop leaves only with a built block or at end of input
 * where the name is read. The group listing is written only when a listing sink is given.
 */
#include "dialogue/space_group_dialogue.hpp"

#include <string>

#include "geometry/space_group.hpp"
#include "platform/text_file.hpp"
#include "records/data_directories.hpp"
#include "records/generator_file.hpp"
#include "textio/free_format.hpp"
#include "textio/records.hpp"

namespace crystal {
namespace {

using textio::Handling;
using textio::ReadStatus;
using textio::Record;

void ShowSymbol(textio::RecordSink& screen, const std::string& sgsym, SymbolEcho echo) {
  // The path animation shows the symbol without the empty record before it.
  if (echo == SymbolEcho::AfterEmptyRecord) screen.WriteRecord("");
  screen.WriteRecord(" " + sgsym);
}

// Lines 1 to 5 of the group listing; translations as read.
template <typename Real>
void WriteGroupHeading(textio::RecordSink& listing, const std::string& sgsym,
                       const GeneratorSet<Real>& set) {
  listing.WriteRecord("");
  Record().Blanks(10).Text("Space group   ").RightJustifiedText(sgsym, 20).WriteTo(listing);
  Record().Blanks(10).Text("Order of point group  ").Integer(set.order, 2).WriteTo(listing);
  Record().Blanks(9).Integer(set.ngen, 2).Text(" generators").WriteTo(listing);
  for (int g = 0; g < set.ngen; ++g) {
    const Generator<Real>& gen = set.gen[g];
    Record line;
    line.Blanks(10);
    // Per row i, this writes the three rotation entries in width 3, then the translation in width
    // 7 with 3 decimals. An identity row with no translation reads "  1  0  0  0.000".
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) line.Integer(gen.r[i][j], 3);
      line.Fixed(gen.t[i], 7, 3).Blanks(3);
    }
    line.WriteTo(listing);
  }
}

void ShowCountMessage(textio::RecordSink& screen, int nsym, int order) {
  // For example, 24 generated elements where the file states 48 gives " n = 24 group elements
  // instead of ns = 48".
  Record()
      .Text(" n =")
      .Integer(nsym, 3)
      .Text(" group elements")
      .Text(" instead of ns =")
      .Integer(order, 3)
      .WriteTo(screen);
}

// Lines 6 to 8 of the group listing: four vectors to a line, 9 blanks before
// the first line only.
template <typename Real>
void WriteCentringListing(textio::RecordSink& listing, const SymmetryBlock<Real>& block) {
  listing.WriteRecord("");
  Record().Blanks(10).Text("Centering translations").WriteTo(listing);
  Record line;
  line.Blanks(9);
  for (int c = 0; c < block.ncen; ++c) {
    for (int i = 0; i < 3; ++i) line.Fixed(block.cen[c][i], 5, 2);
    line.Blanks(3);
    // The line is flushed after every fourth vector and after the last one. A fresh Record has no
    // leading blanks, so only the first line is indented. With ncen = 6 the lines hold vectors 0
    // to 3 and 4 to 5; with ncen = 0 no vector line is written.
    if (c % 4 == 3 || c + 1 == block.ncen) {
      line.WriteTo(listing);
      line = Record();
    }
  }
}

// The generator-file name from the source the call was given; false at an
// end of input that the source reports.
bool ObtainGeneratorFileName(const SpaceGroupIo& io, std::string& name) {
  switch (io.nameSource) {
    case GroupNameSource::KeyboardPrompt:
      io.screen.WriteRecord("");
      io.screen.WriteRecord(" Name of the file with space-group generators ?");
      if (textio::ReadText(io.names, 8, name, Handling::EndOfInput) != ReadStatus::Success) {
        return false;
      }
      // Echoing the typed name into the crystal file puts it where CrystalFileRecord mode reads it
      // in a later file-mode run.
      if (io.echo != nullptr) io.echo->WriteRecord(name);
      return true;
    case GroupNameSource::CrystalFileRecord:
      // The read status is not checked here; an end of file at this record is not handled.
      textio::ReadText(io.names, 8, name, Handling::None);
      return true;
    case GroupNameSource::PathFileRecord:
      return textio::ReadText(io.names, 8, name, Handling::EndOfInput) == ReadStatus::Success;
  }
  // Reached only for a value outside the three sources.
  return false;
}

}  // namespace

template <typename Real>
GeneratorFileResult BuildFromGeneratorFile(textio::RecordSource& file, Real epsTra,
                                           SymmetryBlock<Real>& block, textio::RecordSink& screen,
                                           textio::RecordSink* listing, SymbolEcho echo) {
  ReadGroupSymbol(file, block.sgsym);
  ShowSymbol(screen, block.sgsym, echo);

  GeneratorSet<Real> set;
  if (!ReadGenerators(file, set)) return GeneratorFileResult::Restart;
  // The heading is listed before the count check, so a file rejected later still leaves its
  // heading in the listing.
  if (listing != nullptr) WriteGroupHeading(*listing, block.sgsym, set);

  SetPowers(set);
  const int count = ExpandedCount(set);
  if (count != set.order) {
    ShowCountMessage(screen, count, set.order);
    return GeneratorFileResult::Restart;
  }
  // This is checked after the equality, so a stated order above MAXSYM is rejected without a
  // message and before Expand writes the block.
  if (count > MAXSYM) return GeneratorFileResult::Restart;
  Expand(set, block);
  // Translations are reduced with epsTra after the expansion, over the operations Expand has
  // written.
  ReduceTranslations(block, epsTra);

  // The centring follows the generators in the file, so it is read only once the expansion has
  // succeeded.
  if (!ReadCentring(file, block)) return GeneratorFileResult::Restart;
  if (listing != nullptr) WriteCentringListing(*listing, block);
  return GeneratorFileResult::Built;
}

template <typename Real>
SpaceGroupResult ReadSpaceGroup(const SpaceGroupIo& io, const Settings<Real>& settings,
                                SymmetryBlock<Real>& block) {
  // Only names from a path file mean the path animation, which shows the symbol without an empty
  // record.
  const SymbolEcho echo = io.nameSource == GroupNameSource::PathFileRecord
                              ? SymbolEcho::SymbolOnly
                              : SymbolEcho::AfterEmptyRecord;
  std::string name;
  for (;;) {
    if (!ObtainGeneratorFileName(io, name)) return SpaceGroupResult::EndOfInput;
    platform::TextFile file;
    // Each attempt opens a fresh file in the generator directory, under the name just obtained.
    file.Open(io.files, kGeneratorDirectory, name);
    const GeneratorFileResult result =
        BuildFromGeneratorFile(file, settings.epsTra, block, io.screen, io.listing, echo);
    // The file is closed before the result is checked, so it is closed after a built block as well
    // as before the next name.
    file.Close();
    if (result == GeneratorFileResult::Built) return SpaceGroupResult::Built;
  }
}

template GeneratorFileResult BuildFromGeneratorFile<float>(textio::RecordSource&, float,
                                                           SymmetryBlock<float>&,
                                                           textio::RecordSink&, textio::RecordSink*,
                                                           SymbolEcho);
template GeneratorFileResult BuildFromGeneratorFile<double>(textio::RecordSource&, double,
                                                            SymmetryBlock<double>&,
                                                            textio::RecordSink&,
                                                            textio::RecordSink*, SymbolEcho);
template SpaceGroupResult ReadSpaceGroup<float>(const SpaceGroupIo&, const Settings<float>&,
                                                SymmetryBlock<float>&);
template SpaceGroupResult ReadSpaceGroup<double>(const SpaceGroupIo&, const Settings<double>&,
                                                 SymmetryBlock<double>&);

}  // namespace crystal
