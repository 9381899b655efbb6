/*
 * Reads a PathFile and writes it refined. The header records come first, with the title replaced
 * by an answer; then the interval count and the way-back choice are asked, and only then are the
 * structures read into an InputPath. ReadInputPath marks the first and last structures as keys
 * through the sign of a and fills the caption table. WriteRefinedPath walks the structures and
 * captions forward and, on request, backward, inserting interpolated structures between
 * neighbours.
 */
#include "paths/path_interpolator.hpp"

#include <cmath>
#include <memory>
#include <string_view>

#include "platform/text_file.hpp"
#include "textio/failure.hpp"
#include "textio/free_format.hpp"

namespace paths {

namespace {

const std::string kBlankCaption(kCaptionLength, ' ');

// ---- The input path -------------------------------------------------------

PathStructure<float>& StructureAt(InputPath& path, int i) {
  // This writable form accepts any slot up to MAXSTRUCT, for filling while reading; the read-only
  // form below accepts only the NSTRUCT slots already filled.
  if (i < 1 || i > MAXSTRUCT) throw textio::InternalFault("structure number out of range");
  return path.S[static_cast<std::size_t>(i - 1)];
}
const PathStructure<float>& StructureAt(const InputPath& path, int i) {
  if (i < 1 || i > path.NSTRUCT) throw textio::InternalFault("structure number out of range");
  return path.S[static_cast<std::size_t>(i - 1)];
}
const std::string& CaptionAt(const InputPath& path, int k) {
  if (k < 1 || k > path.KK) throw textio::InternalFault("caption number out of range");
  // Caption k is at index k itself, since index 0 holds the title.
  return path.CAPT[static_cast<std::size_t>(k)];
}
void SetCaption(InputPath& path, int k, const std::string& caption) {
  if (k < 1 || k > MAXCAPT) throw textio::InternalFault("caption number out of range");
  path.CAPT[static_cast<std::size_t>(k)] = caption;
}

// Whether a record with a value follows (free-format reading passes over
// empty and blank records).
bool MoreValuesFollow(textio::RecordSource& file) {
  std::string record;
  while (file.ReadRecord(record)) {
    // Records are consumed while looking, so this is called only where reading stops for good.
    if (record.find_first_not_of(" \t") != std::string::npos) return true;
  }
  return false;
}

// S(1): made a key with a blank caption when it is not one.
void StoreFirstStructure(InputPath& path, const PathEntry<float>& entry) {
  PathStructure<float>& first = StructureAt(path, 1);
  first = entry.structure;
  // A positive a marks a structure that is not a key; negating it makes it one, with the blank
  // caption since the file gave none. An a of 0 or less is already a key and keeps the caption
  // read.
  if (first.a > 0) {
    first.a = -first.a;
    SetCaption(path, 1, kBlankCaption);
  } else {
    SetCaption(path, 1, entry.caption);
  }
  path.NSTRUCT = 1;
  path.K = 1;
}

// S(2) onwards, up to the end of the file, S(1000) or the 50th key.
void ReadLaterStructures(textio::RecordSource& file, InputPath& path) {
  PathEntry<float> entry;
  for (int I = 2; I <= MAXSTRUCT; ++I) {
    if (ReadPathEntry(file, entry, textio::Handling::EndOfInput) != textio::ReadStatus::Success) {
      return;
    }
    StructureAt(path, I) = entry.structure;
    path.NSTRUCT = I;
    if (!entry.key) continue;
    path.K += 1;
    SetCaption(path, path.K, entry.caption);
    if (path.K == MAXCAPT) {
      // The caption table is full; whether records with values were left unread decides the
      // message on screen.
      path.cutAtLastCaption = MoreValuesFollow(file);
      return;
    }
  }
}

// The last structure: made a key with a blank caption when it is not one.
void MakeLastStructureKey(InputPath& path) {
  PathStructure<float>& last = StructureAt(path, path.NSTRUCT);
  path.KK = path.K;
  // With NSTRUCT 1 this is the first structure, already a key, so KK stays K = 1.
  if (last.a > 0) {
    path.KK = path.K + 1;
    SetCaption(path, path.KK, kBlankCaption);
    last.a = -last.a;
  }
}

PathStructure<float> WithLength(PathStructure<float> s) {
  // a carries the key mark in its sign, and interpolation needs the length itself.
  s.a = std::fabs(s.a);
  return s;
}

// ---- The dialogue -----------------------------------------------------------

void ShowBanner(ProgramIo io) {
  io.screen.WriteRecord(" RUVALERP");
  io.screen.WriteRecord(" prepares an input file\tto RUVAZETO by linear interpolation");
}

void OpenNamedFile(ProgramIo io, std::string_view prompt, platform::TextFile& file) {
  io.screen.WriteRecord("");
  io.screen.WriteRecord(prompt);
  file.Open(io.files, kPathDirectory, ReadTextAnswer(io, kNameLength));
}

// The title is shown and replaced by the new one; the group name and the
// multiplicity are taken over as read.
PathHeader CopyHeader(ProgramIo io, textio::RecordSource& input, InputPath& path) {
  std::string& title = path.CAPT[0];
  // Reading the title, group and multiplicity here moves the input to the first StructureRecord,
  // so this must precede ReadInputPath.
  ReadTitleRecord(input, title, textio::Handling::None);
  io.screen.WriteRecord("");
  io.screen.WriteRecord(" Old title is :  " + title);
  io.screen.WriteRecord(" New title ?");
  // The answer overwrites CAPT(0), and the header takes the new title.
  title = ReadTextAnswer(io, kTitleLength);
  PathHeader header;
  header.title = title;
  ReadSpaceGroupRecord(input, header.groupName, textio::Handling::None);
  ReadMultiplicityRecord(input, header.multiplicity, textio::Handling::None);
  return header;
}

std::int32_t AskIntervals(ProgramIo io) {
  io.screen.WriteRecord("");
  io.screen.WriteRecord(" Number of interpolation intervals ?");
  return ReadNumber<std::int32_t>(io);
}

std::int32_t AskWayBack(ProgramIo io) {
  io.screen.WriteRecord("");
  io.screen.WriteRecord(" Add way back ?");
  io.screen.WriteRecord("      0  for yes");
  io.screen.WriteRecord("      1  for no");
  return ReadNumber<std::int32_t>(io);
}

void ShowCaptionLimit(ProgramIo io) {
  io.screen.WriteRecord(" More than 50 key structures: the path ends at the 50th.");
}

}  // namespace

void ReadInputPath(textio::RecordSource& file, InputPath& path) {
  path.NSTRUCT = 0;
  path.K = 0;
  path.KK = 0;
  path.cutAtLastCaption = false;
  PathEntry<float> entry;
  // An empty path leaves NSTRUCT 0, for which WriteRefinedPath writes no structure.
  if (ReadPathEntry(file, entry, textio::Handling::EndOfInput) != textio::ReadStatus::Success) {
    return;
  }
  StoreFirstStructure(path, entry);
  ReadLaterStructures(file, path);
  MakeLastStructureKey(path);
}

PathStructure<float> Interpolate(const PathStructure<float>& P, const PathStructure<float>& Q,
                                 float F) {
  const PathStructure<float> p = WithLength(P);
  const PathStructure<float> q = WithLength(Q);
  PathStructure<float> s;
  // Example: values 1 and 2 with F 0.25 give 1.25; a is interpolated between the two lengths.
  for (auto value : PathStructure<float>::kValues) s.*value = (q.*value - p.*value) * F + p.*value;
  return s;
}

void WriteRefinedPath(textio::RecordSink& file, const InputPath& path, std::int32_t NINTV,
                      std::int32_t IWAY) {
  if (path.NSTRUCT == 0) return;
  const auto fraction = [NINTV](std::int64_t M) {
    // With NINTV of 1 or less the loops below insert nothing, and the input structures are written
    // as they are.
    return static_cast<float>(M) / static_cast<float>(NINTV);
  };

  // Forward path.
  int J = 1;
  WriteStructureRecord(file, StructureAt(path, 1));
  WriteCaptionRecord(file, CaptionAt(path, J));
  for (int I = 2; I <= path.NSTRUCT; ++I) {
    const PathStructure<float>& P = StructureAt(path, I - 1);
    const PathStructure<float>& Q = StructureAt(path, I);
    for (std::int64_t M = 1; M < NINTV; ++M)
      WriteStructureRecord(file, Interpolate(P, Q, fraction(M)));
    // Example with NINTV 2 and three structures: S(1), half way, S(2), half way, S(3); the forward
    // pass writes 1 + (NSTRUCT - 1) NINTV records.
    WriteStructureRecord(file, Q);
    // J follows the keys in input order and ends on KK at the last structure, which was made a key
    // while reading.
    if (IsKey(Q)) {
      J += 1;
      WriteCaptionRecord(file, CaptionAt(path, J));
    }
  }
  // Only the answer 0 adds the way back.
  if (IWAY != 0) return;

  // Way back: the last structure is not repeated.
  J = path.KK;
  for (int I = path.NSTRUCT; I >= 2; --I) {
    const PathStructure<float>& P = StructureAt(path, I - 1);
    const PathStructure<float>& Q = StructureAt(path, I);
    // M runs down, so the inserted structures go from near Q back toward P.
    for (std::int64_t M = std::int64_t{NINTV} - 1; M >= 1; --M)
      WriteStructureRecord(file, Interpolate(P, Q, fraction(M)));
    WriteStructureRecord(file, P);
    if (IsKey(P)) {
      J -= 1;
      WriteCaptionRecord(file, CaptionAt(path, J));
    }
  }
}

void PathInterpolator(ProgramIo io) {
  ShowBanner(io);
  platform::TextFile input;
  platform::TextFile output;
  OpenNamedFile(io, " Name of input file ?", input);
  OpenNamedFile(io, " Name of output file ?", output);
  // The InputPath, with room for MAXSTRUCT structures, lives on the heap rather than the stack.
  const auto path = std::make_unique<InputPath>();
  const PathHeader header = CopyHeader(io, input, *path);
  const std::int32_t NINTV = AskIntervals(io);
  const std::int32_t IWAY = AskWayBack(io);
  ReadInputPath(input, *path);
  if (path->cutAtLastCaption) ShowCaptionLimit(io);
  // The output file (the input itself, when so named) keeps its old content
  // until the new one is complete.
  platform::ReplacingTextFile replacement(io.files, output.Path());
  WriteHeader(replacement, header);
  WriteRefinedPath(replacement, *path, NINTV, IWAY);
  replacement.Commit();
  input.Close();
  output.Close();
}

}  // namespace paths
