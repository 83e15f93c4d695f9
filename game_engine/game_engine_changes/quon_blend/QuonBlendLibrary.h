// The blend-function library: one GLSL ES 1.00 text that every program blending a colour with
// what lies behind it puts at the top of its fragment source (after "#version 100" when it has
// one) and then calls quon_blend(baseColor, blendColor, mode) from its main. baseColor is what is
// behind, blendColor the colour being drawn; modes 0..16 below, anything else gives opaque red.
//
// Users: the game engine's sprite fragment programs (game_engine_changes/BlendShaderSources) and
// the effects engine's face film and makeup programs (engine/src). It lives in this header of its
// own, target lumo_quon_blend (include "QuonBlendLibrary.h"), so that the effects engine reaches
// it without linking the game engine.
//
//  0 none (blendColor)   5 Lighten      10 SoftLight    15 Segment (blend where its alpha >= 0.999)
//  1 Darken              6 Screen       11 HardLight    16 Opacity (blend over base by blend alpha)
//  2 Multiply            7 ColorDodge   12 VividLight
//  3 ColorBurn           8 LinearDodage 13 LinearLight
//  4 LinearBurn          9 Overlay      14 PinLight
#pragma once

inline constexpr char kQuonBlendLibrary[] = R"(#ifdef GL_ES
precision mediump float;
#endif

vec4 blend_Opacity(vec4 baseColor, vec4 blendColor);

vec4 blend_Darken(vec4 baseColor, vec4 blendColor) {
    return min(baseColor, blendColor);
}

vec4 blend_Multiply(vec4 baseColor, vec4 blendColor) {
    return blend_Opacity(baseColor, baseColor * blendColor);
}

vec4 blend_ColorBurn(vec4 baseColor, vec4 blendColor) {
    return vec4(1.0) - (vec4(1.0) - baseColor) / blendColor;
}

vec4 blend_LinearBurn(vec4 baseColor, vec4 blendColor) {
    return baseColor + blendColor - vec4(1.0);
}

vec4 blend_Lighten(vec4 baseColor, vec4 blendColor) {
    return max(baseColor, blendColor);
}

vec4 blend_Screen(vec4 baseColor, vec4 blendColor) {
    blendColor.rgb = blendColor.rgb * blendColor.a;
    blendColor.a = 1.0;
    return vec4(1.0) - (vec4(1.0) - baseColor) * (vec4(1.0) - blendColor);
}

vec4 blend_ColorDodge(vec4 baseColor, vec4 blendColor) {
    return baseColor / (vec4(1.0) - blendColor);
}

vec4 blend_LinearDodage(vec4 baseColor, vec4 blendColor) {
    return baseColor + blendColor;
}

// Multiply below 0.45 of luminance L, screen above 0.55, mixed in between so the switch is soft.
vec4 blend_OverlayBy(float L, vec4 baseColor, vec4 blendColor) {
    vec4 T1 = 2.0 * baseColor * blendColor;
    vec4 T2 = vec4(1.0) - 2.0 * (vec4(1.0) - baseColor) * (vec4(1.0) - blendColor);
    if (L < 0.45) return T1;
    if (L > 0.55) return T2;
    return mix(T1, T2, (L - 0.45) * 10.0);
}

vec4 blend_Overlay(vec4 baseColor, vec4 blendColor) {
    return blend_OverlayBy(dot(baseColor.rgb, vec3(0.2125, 0.7154, 0.0721)), baseColor, blendColor);
}

vec4 blend_SoftLight(vec4 baseColor, vec4 blendColor) {
    return 2.0 * baseColor * blendColor + baseColor * baseColor - 2.0 * baseColor * baseColor * blendColor;
}

vec4 blend_HardLight(vec4 baseColor, vec4 blendColor) {
    return blend_OverlayBy(dot(blendColor.rgb, vec3(0.2125, 0.7154, 0.0721)), baseColor, blendColor);
}

vec4 blend_VividLight(vec4 baseColor, vec4 blendColor) {
    return baseColor + baseColor * (2.0 * blendColor - vec4(1.0)) / (2.0 * (vec4(1.0) - blendColor));
}

vec4 blend_LinearLight(vec4 baseColor, vec4 blendColor) {
    return baseColor + 2.0 * blendColor - vec4(1.0);
}

vec4 blend_PinLight(vec4 baseColor, vec4 blendColor) {
    return min(baseColor, 2.0 * blendColor - vec4(1.0));
}

vec4 blend_Segment(vec4 baseColor, vec4 blendColor) {
    if (blendColor.a < 0.999) return vec4(baseColor.rgb, 1.0);
    return vec4(blendColor.rgb, 1.0);
}

vec4 blend_Opacity(vec4 baseColor, vec4 blendColor) {
    return vec4(baseColor.rgb * (1.0 - blendColor.a) + blendColor.rgb * blendColor.a, 1.0);
}

vec4 quon_blend(vec4 baseColor, vec4 blendColor, int blendType) {
    if (blendType == 0) return blendColor;
    if (blendType == 1) return blend_Darken(baseColor, blendColor);
    if (blendType == 2) return blend_Multiply(baseColor, blendColor);
    if (blendType == 3) return blend_ColorBurn(baseColor, blendColor);
    if (blendType == 4) return blend_LinearBurn(baseColor, blendColor);
    if (blendType == 5) return blend_Lighten(baseColor, blendColor);
    if (blendType == 6) return blend_Screen(baseColor, blendColor);
    if (blendType == 7) return blend_ColorDodge(baseColor, blendColor);
    if (blendType == 8) return blend_LinearDodage(baseColor, blendColor);
    if (blendType == 9) return blend_Overlay(baseColor, blendColor);
    if (blendType == 10) return blend_SoftLight(baseColor, blendColor);
    if (blendType == 11) return blend_HardLight(baseColor, blendColor);
    if (blendType == 12) return blend_VividLight(baseColor, blendColor);
    if (blendType == 13) return blend_LinearLight(baseColor, blendColor);
    if (blendType == 14) return blend_PinLight(baseColor, blendColor);
    if (blendType == 15) return blend_Segment(baseColor, blendColor);
    if (blendType == 16) return blend_Opacity(baseColor, blendColor);
    return vec4(1.0, 0.0, 0.0, 1.0);
}
)";
