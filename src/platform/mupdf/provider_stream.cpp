#include "platform/mupdf/provider_stream.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace qm::mupdf {

namespace {

constexpr std::size_t kStreamBlock = std::size_t{64} * 1024;

// The stream's state: the provider, its size, what stops its reads and a block of what was read
// last.
struct ProviderStream {
    const DataProvider* provider;
    std::uint64_t size;
    WorkStop* stop;
    unsigned char buffer[kStreamBlock];
};

int nextBlock(fz_context* ctx, fz_stream* stm, size_t /*max*/) {
    auto* state = static_cast<ProviderStream*>(stm->state);
    if (state->stop->refusesRead()) {
        fz_throw(ctx, FZ_ERROR_TRYLATER, "reading stopped");
    }
    const auto pos = static_cast<std::uint64_t>(stm->pos);
    std::size_t n = 0;
    if (pos < state->size) {
        n = state->provider->readAt(pos, state->buffer, sizeof state->buffer);
    }
    stm->rp = state->buffer;
    stm->wp = state->buffer + n;
    stm->pos += static_cast<int64_t>(n);
    if (n == 0) {
        return EOF;
    }
    return *stm->rp++;
}

void seekStream(fz_context* ctx, fz_stream* stm, int64_t offset, int whence) {
    auto* state = static_cast<ProviderStream*>(stm->state);
    int64_t base = 0;
    if (whence == SEEK_CUR) {
        // stm->pos is the offset just past the buffered bytes.
        base = stm->pos - (stm->wp - stm->rp);
    } else if (whence == SEEK_END) {
        base = static_cast<int64_t>(state->size);
    }
    const int64_t target = base + offset;
    if (target < 0) {
        fz_throw(ctx, FZ_ERROR_GENERIC, "cannot seek before the start");
    }
    stm->pos = target;
    stm->rp = stm->wp = state->buffer;
}

void dropStream(fz_context* ctx, void* state) {
    fz_free(ctx, state);
}

}  // namespace

fz_stream* openProviderStream(fz_context* ctx, const DataProvider& provider, WorkStop& stop) {
    auto* state = static_cast<ProviderStream*>(fz_malloc(ctx, sizeof(ProviderStream)));
    state->provider = &provider;
    state->size = provider.size();
    state->stop = &stop;
    // Takes the state, dropping it when it cannot make the stream.
    fz_stream* stm = fz_new_stream(ctx, state, nextBlock, dropStream);
    stm->seek = seekStream;
    return stm;
}

}  // namespace qm::mupdf
