#pragma once
// Building the space group from a generator file: symbol, group order,
// generators and centring; coset expansion, count check, translation
// reduction and centring vectors. ReadSpaceGroup adds the name of the
// generator file (typed, or taken from the crystal file or the path file) and
// starts again with the next name until a group is built.
#include "geometry/settings.hpp"
#include "geometry/symmetry.hpp"
#include "platform/file_system.hpp"
#include "textio/record_stream.hpp"

namespace crystal {

enum class GeneratorFileResult {
  Built,    // the symmetry block is built
  Restart,  // a read error, an end of file after the symbol line, or a wrong count
};

// How the symbol is shown on the screen.
enum class SymbolEcho {
  AfterEmptyRecord,  // an empty record, then " " + symbol (atom and void programs)
  SymbolOnly,        // " " + symbol (path animation)
};

// Reads one generator file from its first record and builds `block`. Shows the
// symbol (and the count message) on `screen`; writes the group listing to
// `listing` when given. An end of file at the symbol line is an unhandled end
// of input (throws textio::Failure).
//
// A file describing more than MAXGEN generators, a negative generator count,
// a generator value outside the range the expansion can take, an expansion
// beyond MAXSYM operations, or a centring count outside 1..MAXCEN is treated
// like a read error: the tables are never written beyond
// their capacity and the caller starts again with the next name.
template <typename Real>
GeneratorFileResult BuildFromGeneratorFile(textio::RecordSource& file, Real epsTra,
                                           SymmetryBlock<Real>& block, textio::RecordSink& screen,
                                           textio::RecordSink* listing,
                                           SymbolEcho echo = SymbolEcho::AfterEmptyRecord);

// Where ReadSpaceGroup takes the generator-file name from.
enum class GroupNameSource {
  KeyboardPrompt,     // prompt on the screen; the answer is echoed into the crystal file
  CrystalFileRecord,  // the next crystal-file record; its end of file is unhandled
  PathFileRecord,     // the next path-file record; its end of file gives EndOfInput
};

enum class SpaceGroupResult {
  Built = 0,       // the symmetry block is built
  EndOfInput = 1,  // end of input where the name should come from
};

// The streams of one ReadSpaceGroup call.
struct SpaceGroupIo {
  GroupNameSource nameSource;
  textio::RecordSource& names;  // keyboard, crystal file or path file
  textio::RecordSink& screen;
  platform::FileSystem& files;            // where "rggen\" is
  textio::RecordSink* echo = nullptr;     // the crystal file in keyboard mode
  textio::RecordSink* listing = nullptr;  // none in the path animation
};

// Obtains a generator-file name, opens "rggen\" + name and builds the group,
// starting again with the next name after every failed file.
template <typename Real>
SpaceGroupResult ReadSpaceGroup(const SpaceGroupIo& io, const Settings<Real>& settings,
                                SymmetryBlock<Real>& block);

}  // namespace crystal
