// Builders of image XObjects and of encoded image data for the image tests.
#pragma once

#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <jpeglib.h>
#include <lcms2.h>
#include <openjpeg.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace qm::test {

// A stream in `pdf` holding `data` (as written, already encoded for any filter the dictionary
// names) with the entries of `dict`, in PDF syntax.
inline QPDFObjectHandle imageStream(QPDF& pdf, const std::string& dict, const std::string& data) {
    QPDFObjectHandle stream = QPDFObjectHandle::newStream(&pdf, data);
    QPDFObjectHandle entries = QPDFObjectHandle::parse(dict);
    for (const std::string& key : entries.getKeys()) {
        // The keys go in after the data is stored, so a /Filter named in `dict` labels bytes that
        // are already encoded; nothing is encoded here.
        stream.getDict().replaceKey(key, entries.getKey(key));
    }
    return stream;
}

inline std::string flate(const std::string& data) {
    Pl_Buffer buffer("flate out");
    Pl_Flate deflate("flate", &buffer, Pl_Flate::a_deflate);
    deflate.write(reinterpret_cast<const unsigned char*>(data.data()), data.size());
    // finish() makes zlib write its last block and also finishes `buffer`, which gives out its
    // contents only after that.
    deflate.finish();
    const std::shared_ptr<Buffer> out = buffer.getBufferSharedPointer();
    return {reinterpret_cast<const char*>(out->getBuffer()), out->getSize()};
}

// A baseline JPEG of `pixel.size()` (1, 3 or 4) channels, every pixel `pixel`. Four channels
// are written as CMYK with an Adobe marker, the samples as given.
inline std::string makeJpeg(int width, int height, const std::vector<unsigned char>& pixel) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // The standard handler ends the process on a fatal error, so no return code is checked below.
    // It is set before jpeg_create_compress, which may already report errors through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0 the library allocates the output itself and enlarges it as
    // needed; this function then owns it and frees it at the end.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = static_cast<int>(pixel.size());
    info.in_color_space = pixel.size() == 1   ? JCS_GRAYSCALE
                          : pixel.size() == 4 ? JCS_CMYK
                                              : JCS_RGB;
    // The defaults depend on in_color_space, so that is set first: RGB input is stored as YCbCr,
    // while gray and CMYK keep their channels.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row;
    for (int x = 0; x < width; ++x) {
        row.insert(row.end(), pixel.begin(), pixel.end());
    }
    while (info.next_scanline < info.image_height) {
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    // `out` and `size` hold their final values only once jpeg_finish_compress has run, and the
    // copy must come before the free.
    std::string bytes(reinterpret_cast<const char*>(out), size);
    jpeg_destroy_compress(&info);
    std::free(out);
    return bytes;
}

// A memory file for the OpenJPEG callbacks below. Between calls `offset`, the next write position,
// is at most bytes.size(); moving back and writing overwrites bytes without shortening the string.
struct JpxSink {
    std::string bytes;
    std::size_t offset = 0;
};

// With 10 bytes held, writing 3 at offset 4 replaces bytes 4 to 6 and keeps the size at 10;
// writing 3 at offset 9 enlarges it to 12.
inline OPJ_SIZE_T jpxWrite(void* buffer, OPJ_SIZE_T count, void* user) {
    JpxSink* sink = static_cast<JpxSink*>(user);
    if (sink->offset + count > sink->bytes.size()) {
        sink->bytes.resize(sink->offset + count);
    }
    std::memcpy(sink->bytes.data() + sink->offset, buffer, count);
    sink->offset += count;
    return count;
}

inline OPJ_OFF_T jpxSkip(OPJ_OFF_T count, void* user) {
    JpxSink* sink = static_cast<JpxSink*>(user);
    sink->offset += static_cast<std::size_t>(count);
    if (sink->offset > sink->bytes.size()) {
        sink->bytes.resize(sink->offset);
    }
    return count;
}

inline OPJ_BOOL jpxSeek(OPJ_OFF_T position, void* user) {
    JpxSink* sink = static_cast<JpxSink*>(user);
    sink->offset = static_cast<std::size_t>(position);
    if (sink->offset > sink->bytes.size()) {
        sink->bytes.resize(sink->offset);
    }
    return OPJ_TRUE;
}

// A lossless JPEG 2000 codestream of `pixel.size()` (1 or 3) 8-bit components, every pixel
// `pixel`.
inline std::string makeJpx(int width, int height, const std::vector<unsigned char>& pixel) {
    const int n = static_cast<int>(pixel.size());
    std::vector<opj_image_cmptparm_t> parms(static_cast<std::size_t>(n));
    for (opj_image_cmptparm_t& p : parms) {
        std::memset(&p, 0, sizeof p);
        p.dx = p.dy = 1;
        p.w = static_cast<OPJ_UINT32>(width);
        p.h = static_cast<OPJ_UINT32>(height);
        p.prec = 8;
        p.sgnd = 0;
    }
    opj_image_t* image = opj_image_create(static_cast<OPJ_UINT32>(n), parms.data(),
                                          n == 1 ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB);
    image->x0 = image->y0 = 0;
    // opj_image_create sets no image area, and the encoder takes its extent from these corners.
    image->x1 = static_cast<OPJ_UINT32>(width);
    image->y1 = static_cast<OPJ_UINT32>(height);
    for (int c = 0; c < n; ++c) {
        for (int i = 0; i < width * height; ++i) {
            image->comps[c].data[i] = pixel[static_cast<std::size_t>(c)];
        }
    }
    opj_cparameters_t params;
    opj_set_default_encoder_parameters(&params);
    params.tcp_numlayers = 1;
    params.tcp_rates[0] = 0;
    params.cp_disto_alloc = 1;
    // The encoder refuses a tile side below 2^(numresolution - 1). Two resolutions need only 2
    // samples, whereas the default of 6 would need 32, more than the small test images have.
    params.numresolution = 2;
    opj_codec_t* codec = opj_create_compress(OPJ_CODEC_J2K);
    opj_setup_encoder(codec, &params, image);
    JpxSink sink;
    opj_stream_t* stream = opj_stream_create(1 << 16, OPJ_FALSE);
    // The sink lives in this stack frame, so no free function is given, and it is declared before
    // the stream that writes to it.
    opj_stream_set_user_data(stream, &sink, nullptr);
    opj_stream_set_write_function(stream, jpxWrite);
    opj_stream_set_skip_function(stream, jpxSkip);
    opj_stream_set_seek_function(stream, jpxSeek);
    const bool ok = opj_start_compress(codec, image, stream) && opj_encode(codec, stream) &&
                    opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    return ok ? sink.bytes : std::string();
}

// The bytes of an sRGB ICC profile.
inline std::string srgbProfile() {
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    cmsUInt32Number size = 0;
    // Without a buffer this call only reports the size needed; the second call fills the string.
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::string bytes(size, '\0');
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

}  // namespace qm::test
