#pragma once
// The process's heap as the allocator keeps it.
#include <cstddef>

namespace brovik::platform {

// For the window's process, which lives all day and passes through large jobs (a catalogue's
// import and index) whose memory it never needs again: blocks from 128 KiB up come from the
// system and go back when freed, and a heap whose free top passes 1 MiB gives it back. Left to
// itself, glibc raises both limits after the first such job (up to 32 and 64 MiB) and keeps
// that much free at the top of every thread's heap. Called once, before any thread starts.
void keep_heap_lean();

// Hands the heap's free pages back to the system, those among blocks still in use included.
// It walks the free lists, so it is called after a large job, never once a frame.
void release_free_heap();

// free and realloc for the heap blocks of a library that copies secrets into memory of its
// own (libcurl, curl_setup.cpp). A block is zeroed whole, the allocator's spare bytes past the
// size asked for included, before it goes back to the heap. realloc_wiped never lets the heap
// move a block by itself: a grown block is a new one with the contents copied, the old one
// zeroed and freed; a block asked to shrink stays where it is, as glibc would free its cut
// tail unzeroed.
void free_wiped(void* block);
void* realloc_wiped(void* block, std::size_t size);

}  // namespace brovik::platform
