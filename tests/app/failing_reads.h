#pragma once
// A SQLite VFS over the system's own that makes one read of a main database file
// fail, the nth from the moment it is armed, or every read past a point for as long
// as the test wants (a bad sector, a folder that errs for a while): with an I/O
// error, or short (nothing read, as a worn card or a network folder does now and
// then), or as Failure lists. Or one open of a main database file fails for writing,
// which the system's VFS answers by opening it read-only. Or another program acts
// just before a read. Registered as the default VFS while it lives, so the game's
// own connections go through it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

namespace testing_support {

class FailingReads {
 public:
  // DeviceError: EIO from the device, which the system's VFS reports as a file
  // system gone bad, and statements then as a malformed file. Garbled: the read
  // succeeds with other bytes than the file holds (a faulty card reader).
  enum class Failure { IoError, ShortRead, DeviceError, Garbled };
  friend void PrintTo(Failure f, std::ostream* os) {
    const char* names[] = {"an I/O error", "a short read", "a device error", "garbled bytes"};
    *os << names[int(f)];
  }

  FailingReads() {
    real_ = sqlite3_vfs_find(nullptr);
    vfs_ = *real_;
    vfs_.zName = "failing-reads";
    vfs_.pAppData = this;
    vfs_.szOsFile = int(sizeof(File)) + real_->szOsFile;
    vfs_.xOpen = &FailingReads::open;
    EXPECT_EQ(sqlite3_vfs_register(&vfs_, 1), SQLITE_OK);
  }
  ~FailingReads() {
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(real_, 1);
  }
  FailingReads(const FailingReads&) = delete;
  FailingReads& operator=(const FailingReads&) = delete;

  // From now, the nth read of a main database file fails (none when nth < 1); reads
  // are counted. A lasting failure ends.
  void arm(int nth, Failure failure) {
    reads_ = 0;
    failAt_ = nth;
    failure_ = failure;
    failingPast_.reset();
  }
  // From now, every read of a main database file that reaches past its first `bytes`
  // fails, until the next arm().
  void failEveryReadPast(sqlite3_int64 bytes, Failure failure) {
    arm(-1, failure);
    failingPast_ = bytes;
  }
  // From now, `action` runs just before each read of a main database file.
  void beforeEachRead(std::function<void()> action) { beforeRead_ = std::move(action); }
  // The next open of a main database file for writing opens it read-only.
  void openNextReadOnly() { nextReadOnly_ = true; }
  int reads() const { return reads_; }
  bool fired() const { return failAt_ > 0 && reads_ >= failAt_; }

 private:
  struct File {
    sqlite3_file base;
    FailingReads* owner;
    bool mainDatabase;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
  };
  static File* of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
  static sqlite3_file* real(sqlite3_file* f) { return of(f)->real(); }

  static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    auto* self = static_cast<FailingReads*>(vfs->pAppData);
    File* file = of(f);
    file->owner = self;
    file->mainDatabase = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    if (file->mainDatabase && (flags & SQLITE_OPEN_READWRITE) && std::exchange(self->nextReadOnly_, false))
      flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    int rc = self->real_->xOpen(self->real_, name, file->real(), flags, outFlags);
    file->base.pMethods = file->real()->pMethods ? &kMethods : nullptr;
    return rc;
  }

  static int read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
    File* file = of(f);
    FailingReads* self = file->owner;
    if (!file->mainDatabase) return real(f)->pMethods->xRead(real(f), buffer, amount, offset);
    if (self->beforeRead_) self->beforeRead_();
    if (++self->reads_ == self->failAt_ || (self->failingPast_ && offset + amount > *self->failingPast_)) {
      if (self->failure_ == Failure::IoError) return SQLITE_IOERR_READ;
      if (self->failure_ == Failure::DeviceError) return SQLITE_IOERR_CORRUPTFS;
      if (self->failure_ == Failure::Garbled) {
        int rc = real(f)->pMethods->xRead(real(f), buffer, amount, offset);
        for (int i = 0; i < amount; ++i) static_cast<unsigned char*>(buffer)[i] ^= 0x5a;
        return rc;
      }
      std::memset(buffer, 0, std::size_t(amount));  // as the system's VFS leaves a short read
      return SQLITE_IOERR_SHORT_READ;
    }
    return real(f)->pMethods->xRead(real(f), buffer, amount, offset);
  }

  static int close(sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); }
  static int write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) { return real(f)->pMethods->xWrite(real(f), b, n, o); }
  static int truncate(sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); }
  static int sync(sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); }
  static int fileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
  static int lock(sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); }
  static int unlock(sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); }
  static int reserved(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
  static int control(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
  static int sectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
  static int device(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }

  // Version 1 only: no shared memory (no WAL) and no memory-mapped reads that would pass by read().
  static constexpr sqlite3_io_methods kMethods = {
      1,     &close,   &read,    &write, &truncate, &sync,    &fileSize, &lock, &unlock, &reserved,
      &control, &sectorSize, &device, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

  sqlite3_vfs* real_ = nullptr;
  sqlite3_vfs vfs_{};
  int reads_ = 0;
  int failAt_ = 0;
  Failure failure_ = Failure::IoError;
  std::optional<sqlite3_int64> failingPast_;
  std::function<void()> beforeRead_;
  bool nextReadOnly_ = false;
};

}  // namespace testing_support
