#include "support/reference.h"

#include <stdexcept>

namespace trelvane::reference {
namespace {

bool SingleByte(std::int32_t c) { return c >= 0 && c <= 5; }
bool Utf8(std::int32_t c) { return c == 6 || c == 7; }

bool Continuation(std::uint8_t b) { return b >= 0x80 && b <= 0xBF; }

// A continuation byte belongs to the sequence before it when a lead of two,
// three or four bytes stands one, two or three places back with only
// continuation bytes between.
bool Owned(const std::vector<std::uint8_t>& buffer, std::size_t i) {
  auto back = [&](std::size_t k) -> std::uint8_t { return i >= k ? buffer[i - k] : 0; };
  if (!Continuation(buffer[i])) return false;
  if (back(1) >= 0xC0) return true;
  if (Continuation(back(1)) && back(2) >= 0xE0) return true;
  return Continuation(back(1)) && Continuation(back(2)) && back(3) >= 0xF0;
}

bool StartsWithBom(const std::vector<std::uint8_t>& buffer) {
  return buffer.size() >= 3 && buffer[0] == 0xEF && buffer[1] == 0xBB && buffer[2] == 0xBF;
}

}  // namespace

int ColumnOfByte(int row, std::uint8_t byte) {
  for (int c = 0; c < kColumns; ++c)
    if (kTable[row][c] == byte) return c;
  return -1;
}

int ColumnOfPair(std::uint8_t lead, std::uint8_t trail) {
  for (int c = 0; c < kColumns; ++c)
    if (kTable[6][c] == lead && kTable[7][c] == trail) return c;
  return -1;
}

// Detection, steps 1 to 6.
Detection Detect(std::span<const std::uint8_t> buffer) {
  Detection d;
  const std::size_t length = buffer.size();
  // 1. Byte order mark.
  if (length >= 3 && buffer[0] == 0xEF && buffer[1] == 0xBB && buffer[2] == 0xBF) {
    d.charset = 6;
    return d;
  }
  // 2. Zero the counters.
  d.scores_set = true;
  std::int64_t histogram[256] = {};
  // 3. UTF-8 pairs, every position 0..length-2 a candidate start.
  for (std::size_t i = 0; i + 1 < length; ++i)
    if (buffer[i] >= 0x80 && ColumnOfPair(buffer[i], buffer[i + 1]) >= 0) d.scores[7] += 1;
  // 4. Histogram of every byte.
  for (std::uint8_t b : buffer) histogram[b] += 1;
  // 5. Single-byte scores.
  for (int v = 0x80; v <= 0xFF; ++v)
    for (int r = 0; r <= 5; ++r)
      if (ColumnOfByte(r, static_cast<std::uint8_t>(v)) >= 0) d.scores[r] += histogram[v];
  // 6. Choice: strictly greater wins.
  std::int64_t best = 0;
  d.charset = 0;
  for (int r = 0; r <= 7; ++r)
    if (d.scores[r] > best) {
      best = d.scores[r];
      d.charset = r;
    }
  return d;
}

// The five conversion paths.
Conversion Convert(std::vector<std::uint8_t> buffer, std::int32_t s, std::int32_t t) {
  Conversion out;
  auto write = [&](std::uint8_t b) { out.bytes.push_back(b); };
  auto first = [&](std::size_t i) {
    if (out.first_offset < 0) out.first_offset = static_cast<std::int64_t>(i);
  };
  auto left_out = [&](std::size_t i) { first(i), ++out.left_out; };
  auto changed = [&](std::size_t i) { first(i), ++out.changed; };
  const std::vector<std::uint8_t> original = buffer;
  // A byte order mark that opens UTF-8 input is no text: every path out of
  // UTF-8 starts after it. Any other first bytes are text.
  const std::size_t start = Utf8(s) && StartsWithBom(original) ? 3 : 0;
  const std::size_t size = buffer.size();
  out.bytes.reserve(2 * size + 3);

  // Recode step 1 (also the first pass of encode): letters of row `from`
  // become row `to`, in place.
  auto recode_in_place = [&](int from, int to) {
    for (std::size_t i = 0; i < size; ++i) {
      if (buffer[i] < 0x80) continue;
      const int c = ColumnOfByte(from, buffer[i]);
      if (c >= 0) {
        buffer[i] = kTable[to][c];
        out.replaced_letter_count += 1;
      }
    }
  };

  if (Utf8(s) && SingleByte(t)) {  // decode path
    auto at = [&](std::size_t i) -> std::uint8_t { return i < size ? buffer[i] : 0; };
    for (std::size_t i = start; i < size; ++i) {
      const std::uint8_t b0 = at(i), b1 = at(i + 1), b2 = at(i + 2);
      const std::size_t before = out.bytes.size();
      if (b0 == 0x00) {
      } else if (b0 < 0x80) {
        write(b0);
      } else if (b0 == 0xE2 && b1 == 0x80) {
        if (b2 == 0x90 || b2 == 0x91 || b2 == 0x92 || b2 == 0x93 || b2 == 0x94 || b2 == 0x95) write(0x2D);
      } else if (b0 == 0xEF) {
        if ((b1 == 0xB9 && b2 == 0x98) || (b1 == 0xB9 && b2 == 0xA3) || (b1 == 0xBC && b2 == 0x8D))
          write(0x2D);
      } else {
        const int c = ColumnOfPair(b0, b1);
        if (c >= 0) {
          write(kTable[t][c]);
          out.replaced_letter_count += 1;
        }
      }
      // Nothing written: a NUL, a character that is no letter or dash, a
      // stray byte; the continuation bytes of a character count with it.
      if (out.bytes.size() == before && !Owned(original, i)) left_out(i);
    }
  } else if (SingleByte(s) && SingleByte(t)) {  // recode path
    // A high byte that is no letter of s stays, and means something else in t.
    for (std::size_t i = 0; i < size; ++i)
      if (original[i] >= 0x80 && ColumnOfByte(s, original[i]) < 0) changed(i);
    recode_in_place(s, t);
    out.bytes = buffer;           // one write of all InputSize bytes
  } else if (s == 6 && t == 7) {  // BOM strip path
    for (std::size_t i = start; i < size; ++i)
      if (buffer[i] != 0)
        write(buffer[i]);
      else
        left_out(i);
  } else if (s == 7 && t == 6) {  // BOM add path
    write(0xEF), write(0xBB), write(0xBF);
    for (std::size_t i = start; i < size; ++i)
      if (buffer[i] != 0)
        write(buffer[i]);
      else
        left_out(i);
  } else if (SingleByte(s) && Utf8(t)) {  // encode path
    for (std::size_t i = 0; i < size; ++i) {
      const std::uint8_t b = original[i];
      const bool letter_of_s = b >= 0x80 && ColumnOfByte(s, b) >= 0;
      if (b == 0x00 || (b >= 0x80 && !letter_of_s && ColumnOfByte(4, b) < 0))
        left_out(i);  // written as nothing
      else if (b >= 0x80 && !letter_of_s)
        changed(i);  // no letter of s, yet written as a Windows-1257 letter
    }
    if (s != 4) recode_in_place(s, 4);
    if (t == 6) write(0xEF), write(0xBB), write(0xBF);
    for (std::size_t i = 0; i < size; ++i) {
      const std::uint8_t b = buffer[i];
      if (b == 0x00) continue;
      if (b < 0x80) {
        write(b);
        continue;
      }
      const int c = ColumnOfByte(4, b);
      if (c >= 0) {
        write(kTable[6][c]), write(kTable[7][c]);
        out.replaced_letter_count += 1;
      }
    }
  } else {
    throw std::invalid_argument("reference::Convert: no path for this pair");
  }
  return out;
}

LineEndingsApplied ApplyLineEndings(std::span<const std::uint8_t> text, bool crlf) {
  constexpr std::uint8_t kCr = 0x0D, kLf = 0x0A, kMark = 0x1A;
  LineEndingsApplied applied;
  std::size_t n = text.size();
  if (n > 0 && text[n - 1] == kMark) {
    --n;
    applied.mark_dropped = true;
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (!crlf && text[i] == kCr && i + 1 < n && text[i + 1] == kLf) {
      ++applied.changed;
      continue;
    }
    if (crlf && text[i] == kLf && (i == 0 || text[i - 1] != kCr)) {
      applied.bytes.push_back(kCr);
      ++applied.changed;
    }
    applied.bytes.push_back(text[i]);
  }
  return applied;
}

}  // namespace trelvane::reference
