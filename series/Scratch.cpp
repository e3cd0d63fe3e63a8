// The per-thread scratch area of the indicator library, and the choice of its
// vector forms.

#include "series/SeriesMath.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace pv::series {

namespace {

// A block of the area: its memory, its size in floats and whether a live
// Scratch holds it.
struct Block {
    std::unique_ptr<float[]> data;
    std::size_t size = 0;
    bool busy = false;
};

// The blocks kept for the calling thread. A function needs at most a handful
// at once; beyond that many, a returned block that is not the largest is
// freed rather than kept.
constexpr std::size_t kKeptBlocks = 8;

std::vector<Block>& Area()
{
    thread_local std::vector<Block> blocks;
    return blocks;
}

} // namespace

Scratch::Scratch(long long count, bool zero)
{
    const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 1;
    std::vector<Block>& blocks = Area();
    // The smallest free block that is large enough.
    int best = -1;
    for (std::size_t b = 0; b < blocks.size(); ++b)
        if (!blocks[b].busy && blocks[b].size >= n &&
            (best < 0 || blocks[b].size < blocks[static_cast<std::size_t>(best)].size))
            best = static_cast<int>(b);
    if (best < 0) {
        // Grow the largest free block in place of keeping a small one, else
        // add a block.
        int grow = -1;
        for (std::size_t b = 0; b < blocks.size(); ++b)
            if (!blocks[b].busy && (grow < 0 || blocks[b].size > blocks[static_cast<std::size_t>(grow)].size))
                grow = static_cast<int>(b);
        std::unique_ptr<float[]> data(new (std::nothrow) float[n]);
        if (!data)
            return;
        if (grow < 0) {
            try {
                blocks.push_back(Block{});
            } catch (const std::bad_alloc&) {
                return;
            }
            grow = static_cast<int>(blocks.size()) - 1;
        }
        blocks[static_cast<std::size_t>(grow)].data = std::move(data);
        blocks[static_cast<std::size_t>(grow)].size = n;
        best = grow;
    }
    Block& block = blocks[static_cast<std::size_t>(best)];
    block.busy = true;
    m_block = best;
    m_data = block.data.get();
    if (zero)
        std::memset(m_data, 0, n * sizeof(float));
}

Scratch::~Scratch()
{
    if (m_block < 0)
        return;
    std::vector<Block>& blocks = Area();
    blocks[static_cast<std::size_t>(m_block)].busy = false;
    if (blocks.size() > kKeptBlocks)
        blocks[static_cast<std::size_t>(m_block)] = Block{};
}

namespace {

VectorForm Widest()
{
    static const VectorForm widest =
        __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
                __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl")
            ? VectorForm::Avx512
        : __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") ? VectorForm::Avx2
                                                                          : VectorForm::Sse2;
    return widest;
}

// The form to start with: the widest the processor runs, or a narrower one
// named by the environment variable PALVENOR_VECTOR_FORM ("sse2", "avx2" or
// "avx512"), so that a program can time a narrower form on a processor that
// has a wider one. Every form gives the same results.
VectorForm Initial() {
    const char* name = std::getenv("PALVENOR_VECTOR_FORM");
    if (name == nullptr) return Widest();
    const VectorForm form = std::strcmp(name, "sse2") == 0   ? VectorForm::Sse2
                            : std::strcmp(name, "avx2") == 0 ? VectorForm::Avx2
                                                             : VectorForm::Avx512;
    return static_cast<int>(form) <= static_cast<int>(Widest()) ? form : Widest();
}

// Read on every call of a function with vector forms; set by tests and
// benchmarks.
std::atomic<VectorForm> g_form{Initial()};

} // namespace

VectorForm WidestVectorForm() { return Widest(); }

VectorForm CurrentVectorForm() { return g_form.load(std::memory_order_relaxed); }

VectorForm UseVectorForm(VectorForm form)
{
    return g_form.exchange(static_cast<int>(form) <= static_cast<int>(Widest()) ? form : Widest(),
                           std::memory_order_relaxed);
}

} // namespace pv::series
