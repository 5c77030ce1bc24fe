#include "lightingprograms.h"

#include "textfile.h"

#include <string>

namespace content {

namespace {

// Vertex stage: clip position, and for the fragment stage the eye-space
// normal, the vectors from the surface to the three lights and to the eye.
//   program.local[0..2]     light positions in world space (x, y, z, 1)
//   state.matrix.program[0] the camera's view matrix (world to eye)
//   result.texcoord[0] texture coordinate   [1] eye-space normal
//   [2], [3], [4] surface-to-light vectors   [5] surface-to-eye vector
const char* const vertexProgram = R"(!!ARBvp1.0
# Per-pixel lighting, vertex part: moves everything into eye space.
ATTRIB position = vertex.position;
ATTRIB normal = vertex.normal;
PARAM mvp[4] = { state.matrix.mvp };
PARAM modelView[4] = { state.matrix.modelview };
PARAM normalMatrix[4] = { state.matrix.modelview.invtrans };
PARAM view[4] = { state.matrix.program[0] };
PARAM light0 = program.local[0];
PARAM light1 = program.local[1];
PARAM light2 = program.local[2];
TEMP eyePosition, lightEye;

DP4 result.position.x, mvp[0], position;
DP4 result.position.y, mvp[1], position;
DP4 result.position.z, mvp[2], position;
DP4 result.position.w, mvp[3], position;

DP4 eyePosition.x, modelView[0], position;
DP4 eyePosition.y, modelView[1], position;
DP4 eyePosition.z, modelView[2], position;
DP4 eyePosition.w, modelView[3], position;

MOV result.texcoord[0], vertex.texcoord[0];

DP3 result.texcoord[1].x, normalMatrix[0], normal;
DP3 result.texcoord[1].y, normalMatrix[1], normal;
DP3 result.texcoord[1].z, normalMatrix[2], normal;
MOV result.texcoord[1].w, 0.0;

DP4 lightEye.x, view[0], light0;
DP4 lightEye.y, view[1], light0;
DP4 lightEye.z, view[2], light0;
SUB result.texcoord[2].xyz, lightEye, eyePosition;
MOV result.texcoord[2].w, 0.0;

DP4 lightEye.x, view[0], light1;
DP4 lightEye.y, view[1], light1;
DP4 lightEye.z, view[2], light1;
SUB result.texcoord[3].xyz, lightEye, eyePosition;
MOV result.texcoord[3].w, 0.0;

DP4 lightEye.x, view[0], light2;
DP4 lightEye.y, view[1], light2;
DP4 lightEye.z, view[2], light2;
SUB result.texcoord[4].xyz, lightEye, eyePosition;
MOV result.texcoord[4].w, 0.0;

MOV result.texcoord[5].xyz, -eyePosition;
MOV result.texcoord[5].w, 0.0;
END
)";

// Fragment stage: Blinn-Phong for three point lights, each faded smoothly
// with distance (to half strength at its reach), over an ambient, times the texture.
//   program.local[0..2] light colour (r, g, b) and reach in w
//   program.local[3]    specular colour (r, g, b) and exponent in w
const char* const fragmentProgramStart = R"(!!ARBfp1.0
# Per-pixel lighting, fragment part.
PARAM light0 = program.local[0];
PARAM light1 = program.local[1];
PARAM light2 = program.local[2];
PARAM specularColour = program.local[3];
PARAM ambient = { 0.3, 0.3, 0.32, 1.0 };
PARAM one = { 1.0, 1.0, 1.0, 1.0 };
TEMP base, normal, toEye, toLight, halfway, terms, fade, diffuse, specular, scratch;

TEX base, fragment.texcoord[0], texture[0], 2D;

DP3 scratch.x, fragment.texcoord[1], fragment.texcoord[1];
RSQ scratch.x, scratch.x;
MUL normal.xyz, fragment.texcoord[1], scratch.x;
DP3 scratch.x, fragment.texcoord[5], fragment.texcoord[5];
RSQ scratch.x, scratch.x;
MUL toEye.xyz, fragment.texcoord[5], scratch.x;

MOV diffuse, ambient;
MOV specular, 0.0;
MOV terms.w, specularColour.w;

)";

// The shading of one light, repeated for each: {N} is the light, {T} the texture
// coordinate set that carries the vector from the surface to it.
const char* const fragmentLightBlock = R"(# Light {N}.
DP3 scratch.x, fragment.texcoord[{T}], fragment.texcoord[{T}];
RSQ scratch.y, scratch.x;
MUL toLight.xyz, fragment.texcoord[{T}], scratch.y;
MUL scratch.z, scratch.x, scratch.y;
RCP scratch.w, light{N}.w;
MUL fade.x, scratch.z, scratch.w;
MAD fade.x, fade.x, fade.x, one.x;
RCP fade.x, fade.x;
ADD halfway.xyz, toLight, toEye;
DP3 scratch.x, halfway, halfway;
RSQ scratch.x, scratch.x;
MUL halfway.xyz, halfway, scratch.x;
DP3 terms.x, normal, toLight;
DP3 terms.y, normal, halfway;
LIT scratch, terms;
MUL scratch, scratch, fade.x;
MAD diffuse.xyz, light{N}, scratch.y, diffuse;
MAD specular.xyz, light{N}, scratch.z, specular;

)";

const char* const fragmentProgramEnd = R"(MUL scratch, base, diffuse;
MAD result.color.xyz, specular, specularColour, scratch;
MOV result.color.w, base.w;
END
)";

constexpr int LightCount = 3;
constexpr int FirstLightTexcoord = 2;

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::string fragmentProgram() {
    std::string text = fragmentProgramStart;
    for (int light = 0; light < LightCount; ++light) {
        std::string block = fragmentLightBlock;
        replaceAll(block, "{N}", std::to_string(light));
        replaceAll(block, "{T}", std::to_string(FirstLightTexcoord + light));
        text += block;
    }
    return text + fragmentProgramEnd;
}

}  // namespace

void writeLightingPrograms(const std::string& folder) {
    writeTextFile(folder + "/vtxLight.txt", vertexProgram);
    writeTextFile(folder + "/frgLight.txt", fragmentProgram());
}

}  // namespace content
