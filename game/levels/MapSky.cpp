/*
 * Registers the sky's fields by name and, on enabling, copies them into the renderer's shared
 * scene settings. The copy happens once per enabling, so a field changed afterwards does not reach
 * the settings until OnEnable runs again, and of two skies the one enabled last wins.
 */
#include "game/levels/MapSky.h"

#include "engine/core/TypeBuilder.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"

ENGINE_REGISTER(MapSky) {
    t.Field("skyTopColor", &MapSky::skyTopColor);
    t.Field("skyHorizonColor", &MapSky::skyHorizonColor);
    t.Field("skyGroundColor", &MapSky::skyGroundColor);
    t.Field("ambientSkyColor", &MapSky::ambientSkyColor);
    t.Field("ambientEquatorColor", &MapSky::ambientEquatorColor);
    t.Field("ambientGroundColor", &MapSky::ambientGroundColor);
    t.Field("ambientIntensity", &MapSky::ambientIntensity);
    t.Field("fog", &MapSky::fog);
    t.Field("fogColor", &MapSky::fogColor);
    t.Field("fogStartDistance", &MapSky::fogStartDistance);
    t.Field("fogEndDistance", &MapSky::fogEndDistance);
    t.Field("sun", &MapSky::sun);
}

void MapSky::OnEnable() {
    // Must stay a reference: a local copy would take the values and leave the shared settings
    // unchanged.
    engine::RenderSettings::State& s = engine::RenderSettings::Get();
    s.skyTopColor = skyTopColor;
    s.skyHorizonColor = skyHorizonColor;
    s.skyGroundColor = skyGroundColor;
    s.ambientSkyColor = ambientSkyColor;
    s.ambientEquatorColor = ambientEquatorColor;
    s.ambientGroundColor = ambientGroundColor;
    s.ambientIntensity = ambientIntensity;
    s.fog = fog;
    s.fogColor = fogColor;
    s.fogStartDistance = fogStartDistance;
    s.fogEndDistance = fogEndDistance;
    s.sun = sun;
}
