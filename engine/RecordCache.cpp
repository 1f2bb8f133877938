// The record cache: blocks of CacheBlock records read in one go and kept until the
// next Reset. Each block is one byte array with its records back to back, and an
// index from block number to position makes a lookup O(1), so a cached walk holds
// little more than the table's bytes. Cached entries are never refreshed: changes
// made by others are not seen, writes through this object update them.
#include <algorithm>
#include <cstring>

#include "engine/DBF_File.h"

namespace {

// TFileHandle::Read takes a 32-bit count; a block of up to 65535 records of up to
// 65535 bytes is read in pieces.
constexpr int64_t kMaxReadPiece = int64_t{1} << 30;

}  // namespace

void TDBF_Data::ClearCache() {
  Cache_.clear();
  CacheIndex_.clear();
}

int32_t TDBF_Data::CacheFind(uint32_t index) const {
  if (CacheBlock == 0) return -1;
  const auto found = CacheIndex_.find(index / CacheBlock);
  return found == CacheIndex_.end() ? -1 : static_cast<int32_t>(found->second);
}

uint32_t TDBF_Data::LoadCacheBlock(uint32_t blockNumber) {
  const uint64_t first = static_cast<uint64_t>(blockNumber) * CacheBlock;
  const int64_t blockBytes = static_cast<int64_t>(CacheBlock) * RecordSize();
  TCacheBlock block;
  block.FirstIndex = static_cast<uint32_t>(first);
  // Zero bytes stay where the file ends: a block reaching past the last record is
  // cached with the end byte and zeros.
  block.Bytes.assign(static_cast<size_t>(blockBytes), 0);
  DataFile_->Seek64(HeaderSize() + static_cast<int64_t>(first) * RecordSize(), SeekFromStart);
  for (int64_t done = 0; done < blockBytes;) {
    const auto piece = static_cast<int32_t>(std::min(kMaxReadPiece, blockBytes - done));
    const int32_t got = ReadDataBytes(block.Bytes.data() + done, piece);
    if (got < piece) break;  // the end of the file: the rest stays zero
    done += got;
  }
  Cache_.push_back(std::move(block));
  const auto position = static_cast<uint32_t>(Cache_.size() - 1);
  CacheIndex_[blockNumber] = position;
  return position;
}

void TDBF_Data::CacheLoad(uint32_t index, uint8_t* destination, bool copy) {
  if (CacheBlock == 0) return;
  const size_t size = RecordSize();
  // Blocks of another size (CacheBlock changed while blocks were cached) cannot be
  // found by block number any more.
  if (!Cache_.empty() && Cache_.front().Bytes.size() != size * CacheBlock) ClearCache();
  int32_t position = CacheFind(index);
  if (position < 0) position = static_cast<int32_t>(LoadCacheBlock(index / CacheBlock));
  if (copy && destination != nullptr) {
    const TCacheBlock& block = Cache_[position];
    std::memcpy(destination, block.Bytes.data() + (index - block.FirstIndex) * size, size);
  }
}

void TDBF_Data::CacheStore(uint32_t index, const uint8_t* source) {
  if (CacheBlock == 0) return;
  CacheLoad(index, nullptr, false);
  DataFile_->Seek64(HeaderSize() + static_cast<int64_t>(index) * RecordSize(), SeekFromStart);
  // Written through first: the cache never holds bytes that the file refused.
  WriteRecordBytes(source);
  TCacheBlock& block = Cache_[CacheFind(index)];
  const size_t size = RecordSize();
  std::memcpy(block.Bytes.data() + (index - block.FirstIndex) * size, source, size);
}
