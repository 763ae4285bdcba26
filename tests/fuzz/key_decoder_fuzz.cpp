// Feeds arbitrary bytes to the key decoder in chunks, with arbitrary time
// between them. Each chunk is two header bytes (the chunk's length, 0 to 63,
// and the milliseconds before it comes, 0 to 255) and then its bytes.
//
// The last chunk is then fed again until some thousands of bytes more went in.
// Checked after every chunk: each key is one character other than NUL, or NUL
// and a scan code; no more keys come out than bytes went in; a pending Esc or
// sequence never waits longer than the escape wait; and the heap the decoder
// holds stays small, so that nothing it keeps grows with the input. At the
// end, once the escape wait has passed, nothing is left pending.
#include <malloc.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string_view>

#include "console/terminal/key_decoder.h"

namespace {

// Bytes allocated with operator new and not yet freed, by this thread. The
// decoder's held bytes and its queue of keys are private; the heap is where
// their size shows.
thread_local std::size_t liveHeapBytes = 0;

// A drained queue keeps a block or two and the held bytes are at most a short
// sequence: far less than this. Bytes kept for every byte fed would pass it
// within a few thousand bytes.
constexpr std::size_t kMostHeldHeap = 2048;
constexpr std::size_t kRepeatedBytes = 4096;
constexpr std::size_t kLongestChunk = 63;

using Clock = console::KeyDecoder::Clock;

bool isGoodKey(const console::KeyText& key) {
  if (key.size() == 1) return key[0] != '\0';
  return key.size() == 2 && key[0] == '\0' && key[1] != '\0';
}

}  // namespace

// Every form of new and delete goes through these two, so that each block is
// counted once however it was allocated (the fuzzer's own code uses them too).
namespace {

void* allocate(std::size_t size, std::size_t alignment = alignof(std::max_align_t)) {
  if (size == 0) size = 1;
  void* block = nullptr;
  if (alignment <= alignof(std::max_align_t)) {
    block = std::malloc(size);
  } else if (::posix_memalign(&block, alignment, size) != 0) {
    block = nullptr;
  }
  if (block != nullptr) liveHeapBytes += malloc_usable_size(block);
  return block;
}

void release(void* block) noexcept {
  if (block == nullptr) return;
  liveHeapBytes -= malloc_usable_size(block);
  std::free(block);
}

void* allocateOrThrow(std::size_t size, std::size_t alignment = alignof(std::max_align_t)) {
  void* block = allocate(size, alignment);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

}  // namespace

void* operator new(std::size_t size) { return allocateOrThrow(size); }
void* operator new[](std::size_t size) { return allocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  return allocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return allocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocate(size, static_cast<std::size_t>(alignment));
}
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete(void* block, std::align_val_t) noexcept { release(block); }
void operator delete[](void* block, std::align_val_t) noexcept { release(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { release(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { release(block); }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::size_t heapBefore = liveHeapBytes;
  {
    console::KeyDecoder decoder;
    Clock::time_point now{};
    std::size_t bytesFed = 0;
    std::size_t keysTaken = 0;
    auto drain = [&] {
      while (const auto key = decoder.next(now)) {
        if (!isGoodKey(*key)) std::abort();
        ++keysTaken;
      }
      if (keysTaken > bytesFed) std::abort();
      if (const auto wait = decoder.pendingDeadline(now); wait && *wait > console::KeyDecoder::kEscapeWait) std::abort();
      if (liveHeapBytes - heapBefore > kMostHeldHeap) std::abort();
    };

    std::size_t at = 0;
    std::string_view lastChunk;
    while (at + 2 <= size) {
      const std::size_t length = data[at] % (kLongestChunk + 1);
      now += std::chrono::milliseconds(data[at + 1]);
      at += 2;
      const std::size_t taken = length < size - at ? length : size - at;
      lastChunk = std::string_view(reinterpret_cast<const char*>(data + at), taken);
      decoder.feed(lastChunk, now);
      bytesFed += taken;
      at += taken;
      drain();
    }

    // The last chunk again and again at the same moment, some thousands of
    // bytes in all: input that keeps the decoder in one state (inside a long
    // sequence, say) must not make it hold more. It goes in slices of a
    // chunk's largest length, as the terminal device feeds what each read
    // gave and takes the keys before it reads again. The copies stand in a
    // fixed buffer, so that the heap still shows only the decoder.
    if (!lastChunk.empty()) {
      static char repeated[kRepeatedBytes];
      for (std::size_t i = 0; i < kRepeatedBytes; ++i) repeated[i] = lastChunk[i % lastChunk.size()];
      for (std::size_t from = 0; from < kRepeatedBytes; from += kLongestChunk) {
        const std::size_t length = kRepeatedBytes - from < kLongestChunk ? kRepeatedBytes - from : kLongestChunk;
        decoder.feed(std::string_view(repeated + from, length), now);
        bytesFed += length;
        drain();
      }
    }

    now += console::KeyDecoder::kEscapeWait;
    drain();
    if (decoder.pendingDeadline(now)) std::abort();
  }
  if (liveHeapBytes != heapBefore) std::abort();
  return 0;
}
