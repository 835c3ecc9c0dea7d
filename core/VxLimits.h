#ifndef VX_CORE_VXLIMITS_H
#define VX_CORE_VXLIMITS_H

// The library's hard limits, in one place. Each bounds what bytes from a peer or a file
// can make the library do; raise one only together with the reason beside it.

namespace vxlimit {

// Deepest nesting of binary records inside one decode. Records nest through lists of
// records (a job's children are jobs), so a few bytes per level could otherwise choose
// the recursion depth of the decoder; 512 is far beyond any real job tree and a few
// hundred KiB of stack at most.
inline constexpr int RecordNesting = 512;

// Most memory one decode (binary or XML, one top-level record with everything nested in
// it) may build: DecodeBytesPerInputByte per input byte plus DecodeBytesSpare, counted as
// each element is made (its object size) and each text grows (its buffer). An item field
// of twelve bytes makes a whole default element, thousands of bytes for some classes, so
// a 4 MB body of empty items would otherwise build gigabytes. Real records build at most
// about 6 bytes per input byte (a list of one-letter texts: 9 bytes each, a text object
// and its 16-byte buffer; records left at their defaults inside a message reach 4.9, a
// list of default jobs 3.8); the spare covers small bodies of any kind.
inline constexpr long long DecodeBytesPerInputByte = 10;
inline constexpr long long DecodeBytesSpare = 1LL << 20;

// Most memory the answers kept by one pass of a broadcast poll may have built. Each
// datagram's decode stays within its own budget, but a pass keeps up to
// PollPassDatagrams of them; real farms answer with a few small records.
inline constexpr long long PollPassBytes = 64LL << 20;

// Deepest package tree a reader builds, in levels with the root's (the Python packer refuses
// deeper values). Package text comes with every job from the supervisor; 4096 levels is far
// beyond any real package and keeps the indented outline and XML forms at tens of megabytes.
inline constexpr int PackageDepth = 4096;

// Most nodes one conversion between a Python value and a package tree makes. Python
// containers may be shared: a list holding itself twice, doubled 60 times, is a few
// objects that unfold into 2^60 nodes. Four million nodes is far beyond any real package
// and a few hundred megabytes at most.
inline constexpr int PackageNodes = 4000000;

// Most frames one frame-range text may generate (and most names one pattern expansion
// may produce). Range texts come from users and configuration headers: "1-2000000000"
// would otherwise ask for 8 GB; ten million frames is far beyond any real shot.
inline constexpr int RangeFrames = 10000000;

// Most ids one command's id texts name together, job ids and work ids counted alike. A
// 9-byte text such as "0-9999999" names ten million of each, and a call may carry any
// number of texts. An id costs about 141 bytes at the peak of a call, from its text to the
// sent request (measured: 275 MB for the two million ids of "0-999999", 27.5 MB for a
// tenth of them), so 1.8 million keep one call near 256 MB, still a whole farm's queue
// many times over.
inline constexpr int CommandIds = 1800000;

// Most records one call of the Python module builds from the caller's containers: the
// ids, groups, filters, fields, names, configuration options and path translations its
// dicts and lists name, counted together and as each is built, so a list that many
// filters share counts once for every filter that holds it; and most bytes of text those
// records carry. A list of a few kilobytes shared by thousands of filters would otherwise
// build gigabytes (2,000 filters sharing a 2,000-item field list make four million
// fields). The ids are the same ids as CommandIds counts, and a call's ids and its other
// records share the one count, so a call names at most as many records as it may name ids.
// A record costs at most about twice an id (measured at the bound: 165 MB for one id and
// the rest groups, 263 MB for 1,000 filters sharing 1,799 fields, 440 MB for 1.8 million
// filters, against 256 MB for the ids), and no real query or command names more than a
// few thousand. The text budget is the one of a job conversion: a 1 MB text in a list
// shared a thousand times would otherwise take a gigabyte.
inline constexpr int CallRecords = CommandIds;
inline constexpr long long CallTextBytes = 256LL << 20;

// Most bytes of name text one pattern expansion may produce. Each name repeats the
// item's prefix, suffix and padded number, so a long prefix or a wide zero padding
// multiplies with the name count; 256 MiB still allows ten million names of 26 bytes.
inline constexpr long long RangeNameBytes = 256LL << 20;

// Largest uncompressed length a compressed body may announce. The framing layer never
// sends a body this big, and a peer must not be able to make every client allocate more.
inline constexpr int UncompactedBytes = 1 << 30;

// Longest path a translation through a path map may produce, and most bytes all its
// passes may scan together. A map from a peer or an archive can hold a key whose value
// holds the key, listed many times (the text doubles on each pass), or a key listed a
// million times after the text has grown (each key is a pass over the whole text); a real
// map with a real path stays at a few kilobytes.
inline constexpr int TranslatedPathBytes = 1 << 20;
inline constexpr long long TranslateScanBytes = 64LL << 20;

// Most bytes of zero padding one compact range text may carry. Only run starts are
// padded, but one text can make millions of runs and choose the width by the length of
// its first number ("000...0001-3000000x4,2-3000000x4,3-3000000x4" asks for a width
// of thousands on each of 750,000 runs); past this the run starts are written unpadded,
// which still reads back as the same frames.
inline constexpr long long RangePaddingBytes = 64LL << 20;

// Most slots a hash table may grow to per entry, plus a fixed allowance. Keys that share
// one 32-bit key hash (easy to forge: the hash is a fixed polynomial) fill one path and
// would otherwise make the table grow again and again for a few hundred bytes of keys;
// past this the entries that do not fit wait in the overflow list. Ordinary keys practically
// never meet it: it refuses growth only below a load of about 1/2, where a path of
// ordinary keys is wholly occupied by chance almost never.
inline constexpr int HashSlotsPerEntry = 8;
inline constexpr int HashSlotsSpare = 1024;

// Longest walk through an index of names (core/VxStringIndex) before it takes a fresh
// key and files its names anew. Its walks are short by chance alone (the table is at
// most half full: a walk this long turns up about once in 10^20 filings), so only names
// chosen against the index's key make them; the fresh key is secret, and the names that
// were chosen against the old one spread out under it.
inline constexpr int IndexWalk = 256;

// Bounds of one regular-expression match. Patterns come from callers and from farm texts,
// and a pattern that backtracks badly can ask for seconds per start position and gigabytes
// of backtracking frames. The step and depth bounds are PCRE2's usual defaults, fixed here
// so that a match does not depend on how the library was built; they hold per start
// position. The heap bound caps the backtracking frames of one match; the time bound
// caps all start positions together. A match stopped by either is a failed match.
inline constexpr unsigned RegexSteps = 10000000;
inline constexpr unsigned RegexDepth = 10000000;
inline constexpr unsigned RegexHeapKiB = 64u << 10;
inline constexpr int RegexMilliseconds = 1000;

// Most bytes one package writer may produce (compact, XML and outline forms). A text of a
// few hundred kilobytes can nest thousands of levels with many leaves at the bottom, and
// the XML and outline forms indent every line by its depth: 312 KB would become over a
// gigabyte. Real packages are a few kilobytes; past this the writer fails. A package built
// from Python values counts what each node adds to its compact text before the node copies
// its texts: one text shared by a thousand nodes would otherwise be copied a thousand times
// before the writer is reached.
inline constexpr int PackageTextBytes = 64 << 20;

// Bounds of one macro expansion. A value is copied once for every reference to it, so a
// 50 KB record whose value refers to itself 25,000 times would expand to 1.25 GB, and
// expanding a result again doubles it each time. Message templates hold a handful of
// placeholders and expand to a few hundred bytes: an expansion that would produce more
// than MacroTextBytes (the package writers' budget) or meet more than MacroReferences
// placeholders (each a lookup, perhaps a call into the owner's fallback whose answer is
// held until the text is built) fails whole.
inline constexpr int MacroTextBytes = 64 << 20;
inline constexpr int MacroReferences = 100000;

// Most bytes the jobs compiled from one job graph may hold. Every node's job gets its
// own copy of each graph-wide text it leaves unset, so 10,916 empty nodes and a 131 KB
// requirements text (a 262 KB graph) would build 1.4 GB. A graph is measured before
// anything is built and refused whole past this; real graphs compile to a few megabytes.
inline constexpr long long GraphCompileBytes = 256LL << 20;

// Most bytes of a login shell's output that an environment capture keeps. The output is
// read to its end all the same (so the shell never blocks on a full pipe), but a login
// script that prints without end must not fill memory; a real environment is a few
// kilobytes.
inline constexpr long long LoginOutputBytes = 16LL << 20;

// Bounds of one parse of a multi-section configuration file (callback definitions, path
// maps, a worker's reply). A header can name a whole range of sections, every assignment
// goes to each of them and a parent's options are copied into each, so a few lines could
// otherwise ask for millions of sections and gigabytes of options: one parse creates at
// most ConfigSections sections (a header naming more is refused) and makes at most
// ConfigStores option stores. What it builds is counted as it is built, sections and
// options by what they really take (a section is most of a kilobyte before its options),
// and one parse, its reference expansion included, builds at most ConfigParseBytes: a
// header whose new sections would pass it, or a store that would, ends the parse. A real
// file of a few thousand sections builds a few megabytes.
inline constexpr int ConfigSections = 100000;
inline constexpr long long ConfigStores = 1000000;
inline constexpr long long ConfigParseBytes = 64LL << 20;
// Headers may also name sections that exist already, which creates nothing and stores
// nothing, yet "[1-100000]" repeated on every line would cost 100,000 names a line: the
// headers of one parse expand to at most ConfigHeaderNames names in all (as many as one
// header may create), and a header past that ends the parse.
inline constexpr long long ConfigHeaderNames = 100000;

// Bounds of the reference expansion of one parse, all values together. A value may refer
// to values that refer to others, so doubling references nested 40 deep would ask for
// 2^40 copies: past ConfigReferences references or ConfigExpandBytes of text copied or
// scanned for them, later references give the empty text. Qualified references nest at
// most ConfigReferenceDepth deep (real files nest two or three).
inline constexpr long long ConfigReferences = 1000000;
inline constexpr long long ConfigExpandBytes = 64LL << 20;
inline constexpr int ConfigReferenceDepth = 64;

// Most bytes one raw TCP read gathers. A raw read takes whatever the peer sends until it
// pauses, so a peer that never pauses would otherwise grow the buffer without end; real
// raw exchanges are small texts.
inline constexpr long long RawReadBytes = 1LL << 30;

// Longest one TCP frame send or receive, or one raw send, may take in all, in seconds
// (at least the connection's own time-out). Each step waits a bounded time, but a peer
// that moves a byte per step would otherwise keep one frame going for ever.
inline constexpr int FrameSeconds = 600;

// Longest line of an instance log that the section reader holds whole to test it for a
// work item's marker. Logs may be gigabytes with lines of any length, and a line must be
// whole to be matched; marker lines are a few hundred bytes, so a longer line is taken
// as an ordinary line (still part of the open section) and never held.
inline constexpr long long LogMarkerLineBytes = 1LL << 20;

// Most bytes of a job's work map that are read. The map lies in the tree everyone may
// write to, so anyone may put a file of any size in its place (a sparse one costs no
// disk), and every read of a job's logs by work name reads the map. A writer adds one
// line per run of a work item: its three numbers with their separators take 37 bytes at
// most, then the name. A job of 100,000 work items named by 255 bytes each, every item run
// three times, writes 88 MB; real maps are a few megabytes. A longer map is read as a
// missing one.
inline constexpr long long LogMapBytes = 256LL << 20;

// Rows of a listening server's port table. The table is a fixed array of this many rows;
// a further row is refused and the server's next opening fails, since it could not open
// every port it was asked to.
inline constexpr int ServerPorts = 128;

// One pass of a broadcast poll for every answer keeps receiving until a wait passes
// without a datagram, so a sender that never falls silent would hold the pass, and grow
// the answer list, for ever. A pass also ends after PollPassDatagrams receives (malformed
// and failed ones included) or PollPassSeconds; real farms answer with a few datagrams.
inline constexpr int PollPassDatagrams = 1024;
inline constexpr int PollPassSeconds = 30;

// Most bytes read from the supervisor cache file. It holds one dotted address (15 bytes
// at most); anyone may put a large file under its predictable name, and a longer text is
// no address anyway.
inline constexpr int SupervisorCacheBytes = 64;

// Most bytes of a package archive that recovery reads. The writers produce at most
// PackageTextBytes, so a longer file is no archive of theirs; anyone may hand over a
// huge file, and it would otherwise be held whole (up to 2 GiB) before it is parsed.
inline constexpr long long PackageArchiveBytes = PackageTextBytes;

// Most bytes of text a mediator gathers from the texts pushed to it while a client waits.
// Any host may send it datagrams, and a waiting client may wait for ever, so without a
// bound a flood would grow the buffer towards the 2 GiB a string can hold; real pushes
// are short notices. A text that would take the buffer past the bound is dropped whole.
inline constexpr long long MediatorTextBytes = 1LL << 20;

// Most a remote log read may gather in one call. The supervisor sends a log in chunks
// until one brings no text, so a peer that never sends that last chunk would keep the
// read, and the text it gathers, growing for ever; a string holds at most 2 GiB anyway.
// Each log a reply carries counts its text and RemoteLogCharge besides, so replies of
// many empty logs (which cost a record each) are bounded as well.
inline constexpr long long RemoteLogBytes = 1LL << 30;
inline constexpr long long RemoteLogCharge = 256;

// Longest text of an integer field of a preferences row that is read as a number. The
// interpreter turns decimal text into a long in time quadratic in its length, so a peer's
// row of megabytes of digits would hold the interpreter for minutes; these fields print
// at most 20 digits, so a longer text is no integer of theirs anyway.
inline constexpr int PyRowIntegerChars = 64;

// Deepest job tree the Python module converts, in jobs (a job dict's "children" hold job
// dicts). A peer decodes records within RecordNesting, and each level of children costs
// two of those (the list and the job) with the message's content list taking the first,
// so a deeper tree could be sent but never read back; a dict holding itself would
// otherwise recurse for ever.
inline constexpr int PyJobNesting = RecordNesting / 2;

// Most job records one conversion of job dicts builds: the job dicts of one call (one dict,
// or a whole list of them as submit's), children included, together with those of the
// calls made from the caller's code while they are read (a key's __eq__ may make the same
// call on the same job again, each level building anew), counted as each record is made.
// A dict's "children" may hold the same dict twice, and that doubled thirty levels deep is
// a few dozen objects that unfold into two billion jobs (the wire has no sharing, so each
// path is a job of its own); real submissions of many jobs with children stay far below. A record costs about
// 3.9 KB while the dicts are read (measured: 381 MB at the bound) and 5.1 KB through an
// archive; trees of plain lists are counted before any record is made, so only sequences
// of other kinds ever build up to the bound before they are refused.
inline constexpr int PyJobRecords = 100000;

// Most bytes one conversion of job dicts may build beyond its job records (which
// PyJobRecords bounds by their count), and most items it may walk. Each job copies what
// its dict shares with other dicts, so a few kilobytes of Python objects (one agenda, one
// text, one environment under hundreds of children) would otherwise build gigabytes.
// Texts count by their length; work items, subjobs and callbacks by their object's size
// and 64 bytes (a work item takes about 600 bytes), variables by 192 bytes and their texts,
// packages by their compact text (plain parts first, by their texts and node marks);
// items walked are the elements of every list (submit's, children and agendas included,
// whether they make a record or not), the variables of an environment and the nodes of a
// package. Both are counted as the conversion goes, and first, before anything is built,
// as far as plain dicts, lists, tuples and str reach. The job records stay out of the
// byte budget: 100,000 empty jobs take as much memory (about 4 KB each) as one 1 MB text
// shared by 400 jobs, and the first must pass where the second must not. An ordinary job
// (a name, a small package, two variables and a work item) carries about 1.1 KB, so
// 100,000 of them use 41% of the budget (measured: a conversion of them peaks at 512 MB,
// job records included); the most a conversion within both bounds was measured to build
// is 680 MB (100,000 jobs, each with a 2,650-byte text). Walking an item that builds
// nothing costs up to about 50 ns (sixteen million None in a list subclass: 0.6 to 0.9 s
// of CPU), a plain list's far less; a package at PackageNodes still fits four times over.
inline constexpr long long PyConversionBytes = 256LL << 20;
inline constexpr long long PyConversionItems = 16000000;

// Deepest nesting of the module's calls on one thread. A signal handler that calls the
// module from inside a call's wait may be interrupted in its own call's wait by the next
// signal, whose handler calls again; each level holds a connection open and costs the
// thread's stack the call's frames and the handler's (measured under the address
// sanitizer: about 9 KiB a level). Eight levels are enough for a status handler inside a
// handler inside a call, and stay under 100 KiB of a thread's 8 MiB stack at any
// recursion limit.
inline constexpr int PyCallNesting = 8;

// Widest zero-padding of a job instance's padded frame variables. The width comes from
// the environment, and each variable handed to the environment stays allocated for the
// life of the process, so a width near 2^31 would cost four texts of 2 GiB per work
// item; frame numbers have ten digits at most. A wider width (either sign) counts as
// this one and is written back so.
inline constexpr int FramePadding = 1024;

// Longest pause a job instance takes for a work item's retry delay, in seconds. The delay
// comes from the sub-supervisor and a job instance cannot be told to stop while it
// sleeps; an hour is beyond any delay a farm asks for in earnest.
inline constexpr int RetryDelaySeconds = 3600;

}  // namespace vxlimit

#endif
