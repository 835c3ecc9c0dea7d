#ifndef VX_NET_VXFRAMEREADER_H
#define VX_NET_VXFRAMEREADER_H

#include <cstddef>

#include "core/VxString.h"
#include "net/VxFrame.h"

// Reads one TCP frame (layout in VxFrame.h) from a peer's bytes as they arrive. It knows
// nothing of sockets: a receive waits and reads, and hands each read to the reader, which
// holds every check of the header, the growth of the body buffer and the restore of the
// body. Internal to the library.
//
// A read is handed over either by reading straight into space() and then calling
// commit(), or as bytes already read with feed(). A read of no bytes means the peer
// closed. The header comes field by field (the version byte, then each length), and a
// length field must arrive whole in one read: one cut short is an error, not a wait for
// the rest, as receivers have always treated it. The body may come in any pieces.
//
//   VxFrameReader r;
//   while (r.status() == VxFrameReader::NeedMore) {
//       size_t room;
//       char* p = r.space(room);     // the next field, or the free part of the body
//       if (p == nullptr) break;     // no memory: Failed
//       ... wait, then read up to room bytes into p ...
//       r.commit(n);                 // or r.fail(errno) when the read failed
//   }
class VxFrameReader {
public:
    enum Status { NeedMore, Done, Failed };

    VxFrameReader() = default;
    VxFrameReader(const VxFrameReader&) = delete;
    VxFrameReader& operator=(const VxFrameReader&) = delete;
    ~VxFrameReader();

    // Where the next read puts its bytes, and the most it may take there: the header field
    // being read (1 or 4 bytes) or the free part of the body buffer, made or grown first
    // (doubling, never past the compressed length). Null, with room 0, when no bytes are
    // awaited or the buffer cannot grow (then the reader has failed with NoMemory).
    char* space(size_t& room);
    // A read put n bytes at space(); n is 0 when the peer closed.
    Status commit(size_t n);
    // A read of n bytes at data (n 0: the peer closed). Bytes past the end of the frame
    // are left alone; a body that comes whole in one read is restored where it stands, and
    // a buffer holds only the bytes that came.
    Status feed(const char* data, size_t n);
    // The read failed with the system error e.
    Status fail(int e);

    Status status() const { return _status; }
    // The error number (vxframe::Error) of a failed frame, else None.
    int error() const { return _error; }
    // The version byte as a signed number once it came, else 0.
    int version() const { return _version; }
    // What stands behind a failed read of the version byte or a length field, for the
    // error text: the system's text when the read failed, else the reader's own words (the
    // peer closed, or sent part of the field); empty for every other error.
    VxString reason() const;
    // The restored message of a finished frame, handed to the caller (a new[] buffer of
    // at least length bytes); null with length 0 otherwise.
    char* take(int& length);

private:
    bool _grow(size_t capacity);
    Status _finish(int error);
    Status _header(size_t n);
    Status _body(size_t n);
    Status _restore(const char* body);

    Status _status = NeedMore;
    int _error = vxframe::None;
    int _version = 0;
    // The header as it comes; _at is how much of it has come (always a field boundary).
    char _head[vxframe::HeaderBytes] = {};
    size_t _at = 0;
    int _z = 0;
    int _l = 0;
    // The body buffer: _capacity bytes, _filled of them come.
    char* _buffer = nullptr;
    size_t _capacity = 0;
    size_t _filled = 0;
    char* _message = nullptr;
    // Behind a failure: the system error of a failed read, the bytes of a cut field.
    int _systemError = 0;
    size_t _cut = 0;
};

#endif
