// ruxdi._ShardCodec: stripes of n shards, column j (byte j of every shard) one codeword.
// Works on the caller's buffers in place, with the GIL released around the library's calls.
#include "common.hpp"

#include <memory>
#include <mutex>
#include <new>

namespace rxpy {

namespace {

// The codec and the workspaces of its calls: one is lent to each call and given back when
// it ends, so threads sharing the codec each work in their own and no call allocates one
// once the pool holds as many as calls run at once.
struct ShardCodec {
    // The codec is built from the caller's field while the struct keeps its own copy, which the
    // field property reads. The mutex makes the struct neither copyable nor movable.
    ShardCodec(const ruxdi::Field& f, int n_, int k_, uint8_t root) : field(f), codec(f, n_, k_, root), n(n_), k(k_) {}
    ruxdi::Field field;
    ruxdi::ShardCodec codec;
    int n, k;
    // Mutable, since the bound calls hold the codec as const and still lend from the pool;
    // poolLock guards each access to it.
    mutable std::mutex poolLock;
    mutable std::vector<ruxdi::ShardCodec::Workspace> pool;
};

// Holds one workspace for the length of a call. Two overlapping calls on an empty pool make two
// workspaces and leave both behind; a later lone call takes the one returned last. The codec must
// outlive the lease, which keeps only a reference.
class Lease {
public:
    explicit Lease(const ShardCodec& c) : c_(c) {
        {
            const std::lock_guard<std::mutex> hold(c.poolLock);
            if (!c.pool.empty()) {
                ws_ = std::move(c.pool.back());
                c.pool.pop_back();
                return;
            }
        }
        // Reached with the lock already released, so a slow allocation doesn't hold up other
        // leases.
        ws_ = c.codec.workspace();
    }
    ~Lease() {
        const std::lock_guard<std::mutex> hold(c_.poolLock);
        // A destructor is noexcept by default, so a failed growth of the pool that escaped here
        // would end the process.
        try {
            c_.pool.push_back(std::move(ws_));
        } catch (const std::bad_alloc&) {
            // No room to keep it: the workspace goes, a later call makes another.
        }
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ruxdi::ShardCodec::Workspace& workspace() { return ws_; }

private:
    const ShardCodec& c_;
    ruxdi::ShardCodec::Workspace ws_;
};

// Entry i belongs to buffer i. The pointers are borrowed, so the buffers must stay alive until the
// library call is over.
std::vector<const uint8_t*> readPointers(const std::vector<Buffer>& b) {
    std::vector<const uint8_t*> p;
    p.reserve(b.size());
    for (const Buffer& x : b) p.push_back(x.data());
    return p;
}

// Gives a mutable pointer for every buffer, including those taken only for reading; the caller
// must see that only the intended ones are written.
std::vector<uint8_t*> writePointers(const std::vector<Buffer>& b) {
    std::vector<uint8_t*> p;
    p.reserve(b.size());
    for (const Buffer& x : b) p.push_back(x.data());
    return p;
}

void encodeInto(const ShardCodec& c, py::handle data, py::handle parity) {
    std::vector<Buffer> all = shardBuffers(data, static_cast<size_t>(c.k), false, "data_shards");
    std::vector<Buffer> p = shardBuffers(parity, static_cast<size_t>(c.n - c.k), true, "parity_shards");
    const size_t len = commonLength(all, "data_shards");
    commonLength(p, "parity_shards", len);
    // Data and parity go into one list so that overlaps between the two groups are looked for as
    // well. p holds only moved-from buffers afterwards.
    for (Buffer& b : p) all.push_back(std::move(b));
    std::vector<bool> written(static_cast<size_t>(c.n));
    // With n = 6 and k = 4 the flags are 0 0 0 0 1 1: the parity shards are the written ones.
    std::fill(written.begin() + c.k, written.end(), true);
    refuseOverlaps(all, written, "data_shards + parity_shards");
    const std::vector<const uint8_t*> dp = readPointers(all);
    const std::vector<uint8_t*> ptrs = writePointers(all);
    const std::vector<uint8_t*> pp(ptrs.begin() + c.k, ptrs.end());
    Lease lease(c);
    // Declared last, so it is destroyed first: the GIL is held again before the lease and the
    // buffers go, also when an exception leaves the function.
    py::gil_scoped_release nogil;
    c.codec.encode(dp.data(), pp.data(), len, lease.workspace());
}

py::list encode(const ShardCodec& c, py::handle data) {
    const std::vector<Buffer> d = shardBuffers(data, static_cast<size_t>(c.k), false, "data_shards");
    const size_t len = commonLength(d, "data_shards");
    py::list parity;
    std::vector<uint8_t*> pp;
    for (int i = 0; i < c.n - c.k; ++i) {
        // A null source leaves the bytes uninitialised; encode fills them below.
        auto b = py::reinterpret_steal<py::bytearray>(PyByteArray_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(len)));
        if (!b) throw py::error_already_set();
        pp.push_back(reinterpret_cast<uint8_t*>(PyByteArray_AS_STRING(b.ptr())));
        // The raw pointer outlives b because the list takes its own reference to the bytearray.
        parity.append(b);
    }
    const std::vector<const uint8_t*> dp = readPointers(d);
    Lease lease(c);
    {
        py::gil_scoped_release nogil;
        c.codec.encode(dp.data(), pp.data(), len, lease.workspace());
    }
    return parity;
}

// Returns the bad count, the first bad position or None when it is negative, and the map as bytes
// or None when not wanted. r is declared outside the GIL-free block because these Python objects
// need the GIL.
py::tuple check(const ShardCodec& c, py::handle shards, bool wantMap) {
    const std::vector<Buffer> s = shardBuffers(shards, static_cast<size_t>(c.n), false, "shards");
    const size_t len = commonLength(s, "shards");
    const std::vector<const uint8_t*> sp = readPointers(s);
    ruxdi::ShardCodec::Check r;
    Lease lease(c);
    {
        py::gil_scoped_release nogil;
        r = c.codec.check(sp.data(), len, lease.workspace(), wantMap);
    }
    py::object map = py::none();
    if (wantMap) map = py::bytes(reinterpret_cast<const char*>(r.badMap.data()), r.badMap.size());
    return py::make_tuple(r.badCount, r.firstBad < 0 ? py::object(py::none()) : py::int_(r.firstBad), map);
}

py::tuple rebuild(const ShardCodec& c, py::handle shards, py::handle erased) {
    std::vector<int32_t> er;
    for (py::handle item : py::iter(erased)) {
        const long long e = py::cast<long long>(item);
        // Checked before the narrowing to int32_t and before e indexes isErased. Negative indices
        // don't count from the end as in Python: -1 is refused.
        if (e < 0 || e >= c.n)
            fail(ruxStatusBadArgument, "erased: shard " + std::to_string(e) + " is outside 0 ... " +
                                           std::to_string(c.n - 1));
        er.push_back(static_cast<int32_t>(e));
    }
    // Entries are counted as given, so a repeated index counts each time.
    if (er.size() > static_cast<size_t>(c.n - c.k))
        fail(ruxStatusDecodeFailure, std::to_string(er.size()) + " erased shards, more than the " +
                                         std::to_string(c.n - c.k) + " parity shards can rebuild");
    // Only the erased shards are written, so only they need to be writable.
    std::vector<bool> isErased(static_cast<size_t>(c.n));
    for (int32_t e : er) isErased[static_cast<size_t>(e)] = true;
    const std::vector<Buffer> s = shardBuffers(shards, static_cast<size_t>(c.n), false, "shards", &isErased);
    const size_t len = commonLength(s, "shards");
    refuseOverlaps(s, isErased, "shards");
    const std::vector<uint8_t*> sp = writePointers(s);
    ruxdi::ShardCodec::Rebuilt r;
    Lease lease(c);
    {
        py::gil_scoped_release nogil;
        r = c.codec.rebuild(er.data(), static_cast<int>(er.size()), sp.data(), len, lease.workspace());
    }
    // Same three-part shape as check's result, with None in the map's place.
    return py::make_tuple(r.badCount, r.firstBad < 0 ? py::object(py::none()) : py::int_(r.firstBad), py::none());
}

}  // namespace

void bindShardCodec(py::module_& m) {
    py::class_<ShardCodec>(m, "_ShardCodec")
        .def(py::init([](const ruxdi::Field& f, int n, int k, py::handle root) {
                 // The factory returns a pointer because the struct can't be moved.
                 return std::make_unique<ShardCodec>(f, n, k, element(root, "root"));
             }),
             py::arg("field"), py::arg("n"), py::arg("k"), py::arg("root"))
        .def_property_readonly("field", [](const ShardCodec& c) { return c.field; })
        .def("encode", &encode, py::arg("data_shards"))
        .def("encode_into", &encodeInto, py::arg("data_shards"), py::arg("parity_shards"))
        .def("_check", &check, py::arg("shards"), py::arg("want_map") = true)
        .def("_rebuild", &rebuild, py::arg("shards"), py::arg("erased"));
}

}  // namespace rxpy
