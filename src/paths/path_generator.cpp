/*
 * Writes the PathFile of one example. After the banner, file name and title, it asks for the
 * start, end and step count, repeating that question until CheckPath accepts, and only then writes
 * the header and path through a replacing file. Each structure comes from StructureAtStep, which
 * derives the parameter afresh from the step number. CheckPath and WritePath therefore see
 * identical values, and the way back repeats the forward ones exactly.
 */
#include "paths/path_generator.hpp"

#include <cmath>
#include <string>

#include "platform/text_file.hpp"
#include "textio/free_format.hpp"
#include "textio/number_layout.hpp"

namespace paths {

namespace {

bool AllFinite(const PathStructure<float>& s) {
  for (auto value : PathStructure<float>::kValues) {
    // Each kValues entry is a pointer to member, so s.*value visits every value in turn.
    if (!std::isfinite(s.*value)) return false;
  }
  return true;
}

float DeltaOf(const PathRange& range) {
  // Example: PSTART 1, PEND 2 and NSTEP 4 give DELTA 0.25; an NSTEP of 0 is refused by CheckPath
  // before this division is reached.
  return (range.PEND - range.PSTART) / static_cast<float>(range.NSTEP);
}

// ---- The steps of the dialogue ------------------------------------------

void ShowBanner(ProgramIo io, const PathExample& example) {
  io.screen.WriteRecord(example.bannerLine1);
  io.screen.WriteRecord(example.bannerLine2);
}

void OpenPathFile(ProgramIo io, platform::TextFile& file) {
  io.screen.WriteRecord("");
  io.screen.WriteRecord(" File name ?");
  file.Open(io.files, kPathDirectory, ReadTextAnswer(io, kNameLength));
}

std::string AskTitle(ProgramIo io) {
  io.screen.WriteRecord(" Title ?");
  return ReadTextAnswer(io, kTitleLength);
}

PathRange AskPathRange(ProgramIo io, const PathExample& example) {
  const std::string letter(1, example.parameterName);
  PathRange range;
  io.screen.WriteRecord(" Starting value of " + letter + " ?");
  range.PSTART = ReadNumber<float>(io);
  io.screen.WriteRecord(" End value of " + letter + " ?");
  range.PEND = ReadNumber<float>(io);
  io.screen.WriteRecord(" Number of steps ?");
  range.NSTEP = ReadNumber<std::int32_t>(io);
  return range;
}

void ShowRefusal(ProgramIo io, const PathExample& example, const PathRefusal& refusal) {
  const std::string letter(1, example.parameterName);
  switch (refusal.reason) {
    case PathRefusal::Reason::NoSteps:
      io.screen.WriteRecord(" The number of steps must not be 0.");
      break;
    case PathRefusal::Reason::ParameterRange:
      io.screen.WriteRecord(" The values of " + letter +
                            " along this path exceed the number range.");
      break;
    case PathRefusal::Reason::OutsideDomain:
      io.screen.WriteRecord(" The formula of this example has no value for " + letter + " =" +
                            textio::FormatFree(refusal.parameter));
      break;
  }
  io.screen.WriteRecord(" Nothing is written yet; give other values.");
}

}  // namespace

PathStructure<float> StructureAtStep(const PathExample& example, float PSTART, float DELTA,
                                     std::int64_t i) {
  PathStructure<float> s = example.fixed;
  // Derived from i rather than accumulated, so rounding does not build up: with DELTA 0.25 and
  // PSTART 1, step 2 gives 1.5.
  const float p = static_cast<float>(i) * DELTA + PSTART;
  s.*example.parameter = p;
  example.follow(s);
  return s;
}

std::optional<PathRefusal> CheckPath(const PathExample& example, const PathRange& range) {
  if (range.NSTEP == 0) return PathRefusal{PathRefusal::Reason::NoSteps};
  const float DELTA = DeltaOf(range);
  // The way back repeats the forward structures, so the forward run decides.
  for (std::int64_t i = 0; i <= range.NSTEP; ++i) {
    const PathStructure<float> s = StructureAtStep(example, range.PSTART, DELTA, i);
    if (AllFinite(s)) continue;
    const float p = s.*example.parameter;
    // A non-finite parameter comes from i DELTA + PSTART itself, as when PEND - PSTART overflows.
    // Otherwise the formula failed, as for J -> hcp at c = 2, where c c 2 - 12 is -4 and its
    // square root is NaN.
    if (!std::isfinite(p)) return PathRefusal{PathRefusal::Reason::ParameterRange, p};
    return PathRefusal{PathRefusal::Reason::OutsideDomain, p};
  }
  return std::nullopt;
}

void WritePath(textio::RecordSink& file, const PathExample& example, const PathRange& range) {
  const float DELTA = DeltaOf(range);
  const auto write = [&](std::int64_t i, bool key) {
    const PathStructure<float> s = StructureAtStep(example, range.PSTART, DELTA, i);
    if (key) {
      WriteKeyStructure(file, s, "");
    } else {
      WriteStructureRecord(file, s);
    }
  };
  // With NSTEP 2 the records are i = 0 (key), 1, 2 (key), then 1, 0 (key); the 64-bit i still
  // passes NSTEP when NSTEP is the int32 maximum.
  for (std::int64_t i = 0; i <= range.NSTEP; ++i) write(i, i == 0 || i == range.NSTEP);
  // Starting at NSTEP - 1 writes the turning structure only once; a negative NSTEP runs neither
  // loop, so WritePath writes nothing.
  for (std::int64_t i = std::int64_t{range.NSTEP} - 1; i >= 0; --i) write(i, i == 0);
}

void PathGenerator(const PathExample& example, ProgramIo io) {
  ShowBanner(io, example);
  platform::TextFile file;
  OpenPathFile(io, file);
  const PathHeader header{AskTitle(io), std::string(example.groupName), example.multiplicity};
  PathRange range = AskPathRange(io, example);
  // The optional tests true while there is a refusal, so the three answers are asked again until
  // the path is sound.
  while (const auto refusal = CheckPath(example, range)) {
    ShowRefusal(io, example, *refusal);
    range = AskPathRange(io, example);
  }
  // The file named keeps its old content until the new one is complete.
  platform::ReplacingTextFile replacement(io.files, file.Path());
  WriteHeader(replacement, header);
  WritePath(replacement, example, range);
  replacement.Commit();
  file.Close();
}

}  // namespace paths
