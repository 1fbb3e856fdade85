#pragma once

// Test support: a CMYK colour profile made at test time with the colour engine, unlike
// libvips' own CMYK profile and unlike the plain formula from ink to RGB, so a decode that
// ignores a photo's embedded profile, or takes the wrong one, shows in its colours.

#include <lcms2.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace quorvale::fixtures {

namespace cmyk_profile_detail {

struct CloseProfile {
  void operator()(void* profile) const { cmsCloseProfile(profile); }
};
struct FreeTransform {
  void operator()(void* transform) const { cmsDeleteTransform(transform); }
};
struct FreePipeline {
  void operator()(cmsPipeline* pipeline) const { cmsPipelineFree(pipeline); }
};
using Profile = std::unique_ptr<void, CloseProfile>;

// Ink to light as a press with heavy dot gain and a warm paper might print it: each ink
// darkens its colour more than its share, and black a little more still.
cmsInt32Number inkToLab(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
  const auto share = [&](int i) { return in[i] / 65535.0; };
  const double k = std::pow(share(3), 0.8);
  double rgb[3];
  for (int c = 0; c < 3; ++c) rgb[c] = std::pow((1 - share(c)) * (1 - k), 1.4);
  rgb[2] *= 0.94;
  cmsCIELab lab;
  cmsDoTransform(cargo, rgb, &lab, 1);
  cmsFloat2LabEncoded(out, &lab);
  return 1;
}

}  // namespace cmyk_profile_detail

// The profile's bytes: CMYK to Lab at every rendering intent.
inline std::vector<std::uint8_t> cmykTestProfile() {
  using namespace cmyk_profile_detail;
  const Profile srgb(cmsCreate_sRGBProfile());
  const Profile lab(cmsCreateLab4Profile(nullptr));
  const std::unique_ptr<void, FreeTransform> toLab(cmsCreateTransform(
      srgb.get(), TYPE_RGB_DBL, lab.get(), TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0));
  const Profile profile(cmsCreateProfilePlaceholder(nullptr));
  if (!srgb || !lab || !toLab || !profile) throw std::runtime_error("no colour engine");
  cmsSetProfileVersion(profile.get(), 4.3);
  cmsSetDeviceClass(profile.get(), cmsSigOutputClass);
  cmsSetColorSpace(profile.get(), cmsSigCmykData);
  cmsSetPCS(profile.get(), cmsSigLabData);
  cmsWriteTag(profile.get(), cmsSigMediaWhitePointTag, cmsD50_XYZ());

  // A table between plain curves, the form a profile's lookup from device to light takes.
  const std::unique_ptr<cmsPipeline, FreePipeline> pipeline(cmsPipelineAlloc(nullptr, 4, 3));
  cmsStage* table = cmsStageAllocCLut16bit(nullptr, 9, 4, 3, nullptr);
  if (!pipeline || table == nullptr || !cmsStageSampleCLut16bit(table, inkToLab, toLab.get(), 0) ||
      !cmsPipelineInsertStage(pipeline.get(), cmsAT_END,
                              cmsStageAllocToneCurves(nullptr, 4, nullptr)) ||
      !cmsPipelineInsertStage(pipeline.get(), cmsAT_END, table) ||
      !cmsPipelineInsertStage(pipeline.get(), cmsAT_END,
                              cmsStageAllocToneCurves(nullptr, 3, nullptr)))
    throw std::runtime_error("no CMYK table");
  for (const cmsTagSignature tag : {cmsSigAToB0Tag, cmsSigAToB1Tag, cmsSigAToB2Tag})
    cmsWriteTag(profile.get(), tag, pipeline.get());

  cmsUInt32Number size = 0;
  if (!cmsSaveProfileToMem(profile.get(), nullptr, &size)) throw std::runtime_error("no profile");
  std::vector<std::uint8_t> bytes(size);
  cmsSaveProfileToMem(profile.get(), bytes.data(), &size);
  return bytes;
}

}  // namespace quorvale::fixtures
