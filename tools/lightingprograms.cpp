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
// Only x, y and z of the vectors are written: the fragment stage reads no more.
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

MOV result.texcoord[0], vertex.texcoord[0];

DP3 result.texcoord[1].x, normalMatrix[0], normal;
DP3 result.texcoord[1].y, normalMatrix[1], normal;
DP3 result.texcoord[1].z, normalMatrix[2], normal;

DP4 lightEye.x, view[0], light0;
DP4 lightEye.y, view[1], light0;
DP4 lightEye.z, view[2], light0;
SUB result.texcoord[2].xyz, lightEye, eyePosition;

DP4 lightEye.x, view[0], light1;
DP4 lightEye.y, view[1], light1;
DP4 lightEye.z, view[2], light1;
SUB result.texcoord[3].xyz, lightEye, eyePosition;

DP4 lightEye.x, view[0], light2;
DP4 lightEye.y, view[1], light2;
DP4 lightEye.z, view[2], light2;
SUB result.texcoord[4].xyz, lightEye, eyePosition;

MOV result.texcoord[5].xyz, -eyePosition;
END
)";

// Fragment stage: Blinn-Phong for three point lights, each faded smoothly
// with distance (to half strength at its reach), over an ambient, times the texture.
//   program.local[0..2] light colour (r, g, b) and reach in w
//   program.local[3]    specular colour (r, g, b); the game passes the exponent 16 in w
// The highlight is raised to the 16th power by squaring four times: a general power
// costs the software renderer a logarithm and an exponential per light and fragment,
// which was a tenth of the whole frame, so w is not read.
// The fragment count is what the software renderer pays for, so each light
// normalises nothing it can avoid: with L the vector to the light and d its
// length, N.L/d stands for the cosine, L/d + E for the unnormalised halfway
// vector H, N.H/|H| for its cosine, and the fade 1 / (1 + (d/reach)^2) is
// reach^2 / (reach^2 + d^2), one reciprocal instead of two.
const char* const fragmentProgramStart = R"(!!ARBfp1.0
# Per-pixel lighting, fragment part.
PARAM light0 = program.local[0];
PARAM light1 = program.local[1];
PARAM light2 = program.local[2];
PARAM specularColour = program.local[3];
PARAM ambient = { 0.3, 0.3, 0.32, 1.0 };
PARAM zero = { 0.0, 0.0, 0.0, 0.0 };
TEMP base, normal, toEye, halfway, terms, lengths, diffuse, specular, scratch;

TEX base, fragment.texcoord[0], texture[0], 2D;

DP3 scratch.x, fragment.texcoord[1], fragment.texcoord[1];
RSQ scratch.x, scratch.x;
MUL normal.xyz, fragment.texcoord[1], scratch.x;
DP3 scratch.x, fragment.texcoord[5], fragment.texcoord[5];
RSQ scratch.x, scratch.x;
MUL toEye.xyz, fragment.texcoord[5], scratch.x;

)";

// The shading of one light, repeated for each: {N} is the light, {T} the texture
// coordinate set that carries the vector from the surface to it, and {DIFFUSE} and
// {SPECULAR} the sums the light adds to (the first light starts them).
//   lengths.x d^2, then the fade   lengths.y 1/d   lengths.z 1/|H|   lengths.w reach^2
//   scratch.y the diffuse term, scratch.z the highlight, none on a face turned from the light
const char* const fragmentLightBlock = R"(# Light {N}.
DP3 lengths.x, fragment.texcoord[{T}], fragment.texcoord[{T}];
RSQ lengths.y, lengths.x;
MAD halfway.xyz, fragment.texcoord[{T}], lengths.y, toEye;
DP3 terms.x, normal, fragment.texcoord[{T}];
MUL terms.x, terms.x, lengths.y;
DP3 lengths.z, halfway, halfway;
RSQ lengths.z, lengths.z;
DP3 terms.y, normal, halfway;
MUL terms.y, terms.y, lengths.z;
MUL lengths.w, light{N}.w, light{N}.w;
ADD lengths.x, lengths.x, lengths.w;
RCP lengths.x, lengths.x;
MUL lengths.x, lengths.x, lengths.w;
MAX scratch.yz, terms.xxyw, zero;
MUL scratch.z, scratch.z, scratch.z;
MUL scratch.z, scratch.z, scratch.z;
MUL scratch.z, scratch.z, scratch.z;
MUL scratch.z, scratch.z, scratch.z;
SLT scratch.w, zero.x, terms.x;
MUL scratch.z, scratch.z, scratch.w;
MUL scratch.yz, scratch, lengths.x;
MAD diffuse.xyz, light{N}, scratch.y, {DIFFUSE};
{SPECULAR}

)";

const char* const fragmentProgramEnd = R"(MUL scratch.xyz, base, diffuse;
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
        replaceAll(block, "{T}", std::to_string(FirstLightTexcoord + light));
        const bool first = light == 0;
        replaceAll(block, "{DIFFUSE}", first ? "ambient" : "diffuse");
        replaceAll(block, "{SPECULAR}", first ? "MUL specular.xyz, light0, scratch.z;"
                                              : "MAD specular.xyz, light{N}, scratch.z, specular;");
        replaceAll(block, "{N}", std::to_string(light));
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
