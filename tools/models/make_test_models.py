#!/usr/bin/python3
"""Writes the small ONNX models the tests run in place of the real analysis models.

Run with Debian's python3-onnx:  /usr/bin/python3 tools/models/make_test_models.py [out_dir]
(out_dir defaults to the repository's tests/data/models). The output is
deterministic; re-run and commit the .onnx files together with this script.

Each model has exactly the tensor names, shapes and layouts of the real one, and a closed-form
output, so a test can draw a bright block or dot at a known place and check that the decoding
puts it back there. Only operators that OpenCV 4.6 DNN reads are used (opset 11).

Notation: a model input value is called x. Channel means are over the model's own pixels;
"cell" means a block of pixels of the stated size, aligned to the input's top-left corner
(row 0, column 0 of the tensor). sigmoid(t) = 1 / (1 + exp(-t)).

face_detection.onnx  (the short-range face detector)
  input_1  float [1,160,96,3] NHWC (H 160, W 96, channels R G B), values expected in [-1, 1]
           ((v - 127.5) / 127.5 of 0..255 pixels).
  Identity float [1,840,1]: anchor scores, in the anchor order of the decoder:
    anchors 0..479: 12 x 20 grid of 8 x 8 cells (rows outer, columns inner), 2 anchors a cell:
        score = sigmoid(10 * (mean over the cell of (x_R - x_G) / 2 - 0.5))
    anchors 480..839: 6 x 10 grid of 16 x 16 cells, 6 anchors a cell:
        score = sigmoid(10 * (mean over the cell of x_G - 0.5))
    So stride-8 anchors respond to red, stride-16 anchors to green; a white or yellow block lights
    only the stride-16 anchors. A fully lit cell scores sigmoid(5) = 0.99331, a black one
    sigmoid(-5) = 0.0067 (stride 8) or sigmoid(-15) (stride 16); the score passes 0.75 when the
    cell mean passes 0.5 + ln(3) / 10 = 0.6099: a red block on black must cover more than 61 %
    of a stride-8 cell, a green or white one more than 80.5 % of a stride-16 cell.
  Identity_1 float [1,840,14]: per anchor, independent of the input, with (cw, ch) the anchor's
    cell size normalised to the input ((1/12, 1/20) for stride 8, (1/6, 1/10) for stride 16):
        r0, r1 = 0, 0            box centre = anchor centre
        r2, r3 = cw, ch          box size = the cell
        r4, r5 = -cw/4, -ch/4    key point 0 (right eye, image left)
        r6, r7 = +cw/4, -ch/4    key point 1 (left eye): the eyes are level, roll 0
        r8, r9 = 0, 0            key point 2 (nose) at the anchor centre
        r10, r11 = 0, +ch/4      key point 3 (mouth)
        r12, r13 = -cw/2, 0      key point 4 (right ear) on the box's left edge
    So a decoded face is exactly the lit cell, and a stride-16 face has twice the eye distance of
    a stride-8 one. All repeats of a cell carry the same box (their IoU is 1).

face_landmark468.onnx  (the 468-point face mesh)
  input_1   float [1,3,192,192] NCHW (the only NCHW model), values (v - 128) / 128.
  With w = max(x_R, 0) at each pixel (channel 0 only; values at or below 128 weigh nothing),
  column j and row i of the tensor, and the weighted centre
        cx = sum(w * (j + 0.5)) / (sum(w) + 1e-6),  cy = sum(w * (i + 0.5)) / (sum(w) + 1e-6)
  (input pixels; both 0 when nothing is lit):
  conv2d_21 float [1,1,1,1404]: point k (k = 0..467) is (x, y, z) at values 3k, 3k+1, 3k+2:
        x = cx + ox[k % 4], y = cy + oy[k % 4], z = k / 100
        with (ox, oy) = (0, -64), (0, +64), (-64, 0), (+64, 0) for k % 4 = 0, 1, 2, 3.
    So the points span exactly 128 x 128 input pixels around the dot (two thirds of the crop, so
    the region made from them again is the crop's size); points 130 (left) and 359 (right) are
    level (roll 0); 152 is above, 10 on the left.
  conv2d_31 float [1,1,1,1]: score = 1 + 2 * max over all pixels of x_R: a red or white dot
    (255) gives 2.984375, a frame whose brightest red is 128 gives exactly 1.0, black gives -1.

face_landmark10.onnx  (the ten-point landmark model)
  input_image float [1,64,64,3] NHWC, values (v - 128) / 128.
  Identity    float [1,20]: ten (u, v) in 0..1 over the crop. With w_c = max(x_c, 0) for a
    channel c, column j and row i:
        u_c = sum(w_c * (j + 0.5) / 64) / (sum(w_c) + 1e-6),  v_c likewise with rows
    point 0 = (u_R, v_R), point 1 = (u_G, v_G), points 2..9 = (u_B, v_B).
    So a red dot marks point 0 (right eye), a green dot point 1 (left eye), and their placement
    sets the roll angle; a white dot puts all ten points on it.

segmentation_256x256.onnx  (square portrait segmentation)
  input_1:0     float [1,256,256,3] NHWC, RGB values 0..1.
  activation_10 float [1,256,256,1]: p = sigmoid(20 * (mean(R, G, B) - 0.5)) per pixel, same
    place: white 0.99995, black 0.0000454, mid grey 0.5.

segmentation_256x144.onnx  (landscape portrait segmentation)
  input_1:0 float [1,144,256,3] NHWC, RGB values 0..1.
  mask      float [1,144,256,2]: channel 1 = p as above (person), channel 0 = 1 - p.

The same p in other layouts and sizes (segmentation filter tests):
  segmentation_nchw_256x256      input_1:0 [1,3,256,256] NCHW; activation_10 [1,1,256,256] NCHW.
  segmentation_nchw_256x144      input_1:0 [1,3,144,256] NCHW; mask [1,2,144,256] NCHW (1 - p, p).
  segmentation_portrait_144x256  input_1:0 [1,256,144,3]; activation_10 [1,256,144,1] (a model taller
                                 than wide).
  segmentation_upsample_128      input_1:0 [1,128,128,3]; activation_10 [1,256,256,1]: p of input
                                 pixel (j // 2, i // 2) at output pixel (j, i) (an output larger
                                 than the input).
  segmentation_downsample_256    input_1:0 [1,256,256,3]; activation_10 [1,128,128,1]: the mean of p
                                 over each 2 x 2 block (an output smaller than the input).
  segmentation_unbounded_256x256 input_1:0 [1,256,256,3]; activation_10 [1,256,256,1] =
                                 2 * mean(R, G, B) - 0.5 with no sigmoid: -0.5 on black, 1.5 on white.
  misfit_segmentation_three_channels  output [1,256,256,3] (p three times): not a mask.
  misfit_segmentation_rgba_input      input_1:0 [1,256,256,4]: not an RGB image; output as the
                                      square model's.

misfit_*.onnx  (face models with the right tensor names whose sizes or types the processors refuse)
  Every output is the mean of the input, repeated to the output's shape.
  misfit_detect_few_anchors      input_1 [1,160,96,3]; Identity [1,420,1], Identity_1 [1,420,14]
  misfit_detect_uint8_input      input_1 uint8 [1,160,96,3]; Identity [1,840,1], Identity_1 [1,840,14]
  misfit_mesh_large_input        input_1 [1,3,640,640] (larger than the 600 x 600 drawing area);
                                 conv2d_21 [1,1,1,1404], conv2d_31 [1,1,1,1]
  misfit_mesh_few_points         input_1 [1,3,192,192]; conv2d_21 [1,1,1,300], conv2d_31 [1,1,1,1]
  misfit_landmark10_large_input  input_image [1,128,128,3] (larger than 64 x 64); Identity [1,20]
  misfit_landmark10_few_points   input_image [1,64,64,3]; Identity [1,10]

element_types.onnx  (declared element types other than float)
  pixels    uint8 [1,2,2,3] NHWC -> pixels_f float [1,2,2,3] = the same values.
  counts    int32 [1,4]          -> counts_f float [1,4]     = the same values.

session_fails.onnx  (a model that reads but cannot run)
  x float [1,4] -> y float [1,2] = MatMul(x, B) with B [5,2]: the inner dimensions disagree, which
    OpenCV notices only when the network is first run, not when it is read.
"""

import os
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

OPSET = 11
IR_VERSION = 6
EPS = 1e-6


class Graph:
    def __init__(self, name):
        self.name = name
        self.nodes = []
        self.inits = []
        self.inputs = []
        self.outputs = []

    def input(self, name, shape, elem=TensorProto.FLOAT):
        self.inputs.append(helper.make_tensor_value_info(name, elem, shape))
        return name

    def output(self, name, shape):
        self.outputs.append(helper.make_tensor_value_info(name, TensorProto.FLOAT, shape))

    def const(self, name, values, dtype=np.float32):
        self.inits.append(numpy_helper.from_array(np.asarray(values, dtype=dtype), name))
        return name

    def op(self, op_type, inputs, output, **attrs):
        self.nodes.append(helper.make_node(op_type, inputs, [output], name=output, **attrs))
        return output

    def conv1x1(self, x, out, weights, bias):
        # weights [out_channels, in_channels]
        w = np.asarray(weights, np.float32)
        w = w.reshape(w.shape[0], w.shape[1], 1, 1)
        return self.op('Conv', [x, self.const(out + '_w', w), self.const(out + '_b', bias)], out,
                       kernel_shape=[1, 1])

    def save(self, path):
        graph = helper.make_graph(self.nodes, self.name, self.inputs, self.outputs, self.inits)
        model = helper.make_model(graph, producer_name='lumo-test-models',
                                  opset_imports=[helper.make_opsetid('', OPSET)])
        model.ir_version = IR_VERSION
        onnx.checker.check_model(model)
        onnx.save(model, path)


def nhwc_to_nchw(g, x, out):
    return g.op('Transpose', [x], out, perm=[0, 3, 1, 2])


def nchw_to_nhwc(g, x, out):
    return g.op('Transpose', [x], out, perm=[0, 2, 3, 1])


def anchor_rows(g, cells, name, channels, count, width):
    """[1, channels * width, rows, cols] (channel = repeat * width + value) -> [1, count, width]"""
    t = nchw_to_nhwc(g, cells, name + '_nhwc')
    return g.op('Reshape', [t, g.const(name + '_shape', [1, count, width], np.int64)], name)


def face_detection(path):
    g = Graph('face_detection')
    x = nhwc_to_nchw(g, g.input('input_1', [1, 160, 96, 3]), 'nchw')
    levels = [  # stride, repeats, grid (cols, rows), score weights on (R, G, B)
        (8, 2, (12, 20), [5.0, -5.0, 0.0]),
        (16, 6, (6, 10), [0.0, 10.0, 0.0]),
    ]
    scores, boxes = [], []
    for stride, repeats, (cols, rows), weights in levels:
        tag = 's%d' % stride
        cells = g.op('AveragePool', [x], tag + '_mean', kernel_shape=[stride, stride],
                     strides=[stride, stride])
        logit = g.conv1x1(cells, tag + '_logit', [weights] * repeats, [-5.0] * repeats)
        prob = g.op('Sigmoid', [logit], tag + '_score')
        scores.append(anchor_rows(g, prob, tag + '_scores', repeats, cols * rows * repeats, 1))
        cw, ch = 1.0 / cols, 1.0 / rows
        reg = [0, 0, cw, ch, -cw / 4, -ch / 4, cw / 4, -ch / 4, 0, 0, 0, ch / 4, -cw / 2, 0]
        box = g.conv1x1(cells, tag + '_reg', np.zeros((14 * repeats, 3)), reg * repeats)
        boxes.append(anchor_rows(g, box, tag + '_boxes', repeats, cols * rows * repeats, 14))
    g.op('Concat', scores, 'Identity', axis=1)
    g.op('Concat', boxes, 'Identity_1', axis=1)
    g.output('Identity', [1, 840, 1])
    g.output('Identity_1', [1, 840, 14])
    g.save(path)


def weighted_centres(g, w, name, size, scale):
    """w [1, C, size, size] -> [1, C, 2, 1]: (column centre, row centre) of each channel,
    coordinates (index + 0.5) * scale, 0 where a channel weighs nothing."""
    cols = g.op('ReduceSum', [w], name + '_cols', axes=[2], keepdims=1)      # [1,C,1,size]
    rows = g.op('ReduceSum', [w], name + '_rows', axes=[3], keepdims=1)      # [1,C,size,1]
    rows = g.op('Transpose', [rows], name + '_rows_t', perm=[0, 1, 3, 2])   # [1,C,1,size]
    both = g.op('Concat', [cols, rows], name + '_profiles', axis=2)          # [1,C,2,size]
    ramp = np.stack([(np.arange(size) + 0.5) * scale, np.ones(size)], axis=1)
    sums = g.op('MatMul', [both, g.const(name + '_ramp', ramp)], name + '_sums')  # [1,C,2,2]
    starts, ends, axes = (g.const(name + '_s0', [0], np.int64), g.const(name + '_s1', [1], np.int64),
                          g.const(name + '_axes', [3], np.int64))
    ends2 = g.const(name + '_s2', [2], np.int64)
    num = g.op('Slice', [sums, starts, ends, axes], name + '_num')
    den = g.op('Slice', [sums, ends, ends2, axes], name + '_den')
    den = g.op('Add', [den, g.const(name + '_eps', [EPS])], name + '_den_eps')
    return g.op('Div', [num, den], name)


def face_landmark468(path):
    g = Graph('face_landmark468')
    x = g.input('input_1', [1, 3, 192, 192])
    red = g.conv1x1(x, 'red', [[1.0, 0.0, 0.0]], [0.0])                     # [1,1,192,192]
    w = g.op('Relu', [red], 'weight')
    centre = weighted_centres(g, w, 'centre', 192, 1.0)                       # [1,1,2,1]
    centre = g.op('Reshape', [centre, g.const('centre_shape', [1, 2], np.int64)], 'centre_xy')
    # the four (x, y) patterns as [1, 8], repeated 117 times, then z beside each point
    offsets = [(0, -64), (0, 64), (-64, 0), (64, 0)]
    pick = np.zeros((8, 2))
    pick[0::2, 0] = 1.0
    pick[1::2, 1] = 1.0
    four = g.op('Gemm', [centre, g.const('four_b', pick), g.const('four_c', np.ravel(offsets))], 'four',
                transB=1)
    xy = g.op('Concat', [four] * 117, 'points_xy', axis=1)                  # [1,936]
    xy = g.op('Reshape', [xy, g.const('points_xy_shape', [1, 468, 2], np.int64)], 'points_xy3')
    z = g.const('points_z', (np.arange(468) / 100.0).reshape(1, 468, 1))
    points = g.op('Concat', [xy, z], 'points', axis=2)                       # [1,468,3]
    g.op('Reshape', [points, g.const('points_shape', [1, 1, 1, 1404], np.int64)], 'conv2d_21')
    peak = g.op('ReduceMax', [red], 'peak', axes=[2, 3], keepdims=1)       # [1,1,1,1]
    g.conv1x1(peak, 'conv2d_31', [[2.0]], [1.0])
    g.output('conv2d_21', [1, 1, 1, 1404])
    g.output('conv2d_31', [1, 1, 1, 1])
    g.save(path)


def face_landmark10(path):
    g = Graph('face_landmark10')
    x = nhwc_to_nchw(g, g.input('input_image', [1, 64, 64, 3]), 'nchw')
    w = g.op('Relu', [x], 'weight')                                           # [1,3,64,64]
    centres = weighted_centres(g, w, 'centres', 64, 1.0 / 64)                 # [1,3,2,1]
    flat = g.op('Reshape', [centres, g.const('centres_shape', [1, 6], np.int64)], 'centres_flat')
    pick = np.zeros((6, 20))
    for point in range(10):
        channel = min(point, 2)
        pick[2 * channel, 2 * point] = 1.0
        pick[2 * channel + 1, 2 * point + 1] = 1.0
    g.op('MatMul', [flat, g.const('pick', pick)], 'Identity')
    g.output('Identity', [1, 20])
    g.save(path)


def segmentation(path, height, width, output, channels, nchw=False, upsample=1, downsample=1,
                 unbounded=False, in_channels=3):
    g = Graph(os.path.splitext(os.path.basename(path))[0])
    if nchw:
        x = g.input('input_1:0', [1, in_channels, height, width])
    else:
        x = nhwc_to_nchw(g, g.input('input_1:0', [1, height, width, in_channels]), 'nchw')
    if unbounded:
        rows = [([2.0 / 3] * 3, -0.5)]
    else:
        person = ([20.0 / 3] * 3, -10.0)
        rows = [person] * channels if channels > 2 else (
            [person] if channels == 1 else [([-v for v in person[0]], -person[1]), person])
    weights = [r[0] + [0.0] * (in_channels - 3) for r in rows]
    value = g.conv1x1(x, 'logit', weights, [r[1] for r in rows])
    if not unbounded:
        value = g.op('Sigmoid', [value], 'prob')
    if upsample > 1:
        value = g.op('Resize', [value, g.const('roi', np.zeros(0)),
                                g.const('scales', [1.0, 1.0, float(upsample), float(upsample)])], 'upsampled',
                     mode='nearest', coordinate_transformation_mode='asymmetric', nearest_mode='floor')
    if downsample > 1:
        value = g.op('AveragePool', [value], 'downsampled', kernel_shape=[downsample, downsample],
                     strides=[downsample, downsample])
    out_h, out_w = height * upsample // downsample, width * upsample // downsample
    if nchw:
        g.op('Identity', [value], output)
        g.output(output, [1, channels, out_h, out_w])
    else:
        nchw_to_nhwc(g, value, output)
        g.output(output, [1, out_h, out_w, channels])
    g.save(path)


def element_types(path):
    g = Graph('element_types')
    g.input('pixels', [1, 2, 2, 3], TensorProto.UINT8)
    g.input('counts', [1, 4], TensorProto.INT32)
    g.op('Cast', ['pixels'], 'pixels_f', to=TensorProto.FLOAT)
    g.op('Cast', ['counts'], 'counts_f', to=TensorProto.FLOAT)
    g.output('pixels_f', [1, 2, 2, 3])
    g.output('counts_f', [1, 4])
    g.save(path)


def session_fails(path):
    g = Graph('session_fails')
    g.input('x', [1, 4])
    g.op('MatMul', ['x', g.const('b', np.ones((5, 2)))], 'y')
    g.output('y', [1, 2])
    g.save(path)


def misfit(path, inputs, outputs):
    """inputs: (name, shape, elem); outputs: (name, shape). Each output = mean of the first input."""
    g = Graph(os.path.splitext(os.path.basename(path))[0])
    name, shape, elem = inputs[0]
    x = g.input(name, shape, elem)
    if elem != TensorProto.FLOAT:
        x = g.op('Cast', [x], name + '_f', to=TensorProto.FLOAT)
    axes = list(range(1, len(shape)))
    mean = g.op('ReduceMean', [x], 'mean', axes=axes, keepdims=1)
    mean = g.op('Reshape', [mean, g.const('mean_shape', [1, 1], np.int64)], 'mean_2d')
    for out_name, out_shape in outputs:
        # OpenCV 4.6 expands only to two dimensions here, and slowly for long rows: expand to the
        # longest dimension, concatenate copies, and give the output its shape after.
        chunk = max(out_shape)
        row = g.op('Expand', [mean, g.const(out_name + '_count', [1, chunk], np.int64)], out_name + '_chunk')
        copies = int(np.prod(out_shape)) // chunk
        if copies > 1:
            row = g.op('Concat', [row] * copies, out_name + '_row', axis=1)
        g.op('Reshape', [row, g.const(out_name + '_shape', out_shape, np.int64)], out_name)
        g.output(out_name, out_shape)
    g.save(path)


def misfits(out):
    f = TensorProto.FLOAT
    models = {
        'misfit_detect_few_anchors': ([('input_1', [1, 160, 96, 3], f)],
                                      [('Identity', [1, 420, 1]), ('Identity_1', [1, 420, 14])]),
        'misfit_detect_uint8_input': ([('input_1', [1, 160, 96, 3], TensorProto.UINT8)],
                                      [('Identity', [1, 840, 1]), ('Identity_1', [1, 840, 14])]),
        'misfit_mesh_large_input': ([('input_1', [1, 3, 640, 640], f)],
                                    [('conv2d_21', [1, 1, 1, 1404]), ('conv2d_31', [1, 1, 1, 1])]),
        'misfit_mesh_few_points': ([('input_1', [1, 3, 192, 192], f)],
                                   [('conv2d_21', [1, 1, 1, 300]), ('conv2d_31', [1, 1, 1, 1])]),
        'misfit_landmark10_large_input': ([('input_image', [1, 128, 128, 3], f)], [('Identity', [1, 20])]),
        'misfit_landmark10_few_points': ([('input_image', [1, 64, 64, 3], f)], [('Identity', [1, 10])]),
    }
    for name, (inputs, outputs) in sorted(models.items()):
        misfit(os.path.join(out, name + '.onnx'), inputs, outputs)


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, 'tests', 'data', 'models')
    os.makedirs(out, exist_ok=True)
    face_detection(os.path.join(out, 'face_detection.onnx'))
    face_landmark468(os.path.join(out, 'face_landmark468.onnx'))
    face_landmark10(os.path.join(out, 'face_landmark10.onnx'))
    segmentation(os.path.join(out, 'segmentation_256x256.onnx'), 256, 256, 'activation_10', 1)
    segmentation(os.path.join(out, 'segmentation_256x144.onnx'), 144, 256, 'mask', 2)
    segmentation(os.path.join(out, 'segmentation_nchw_256x256.onnx'), 256, 256, 'activation_10', 1, nchw=True)
    segmentation(os.path.join(out, 'segmentation_nchw_256x144.onnx'), 144, 256, 'mask', 2, nchw=True)
    segmentation(os.path.join(out, 'segmentation_portrait_144x256.onnx'), 256, 144, 'activation_10', 1)
    segmentation(os.path.join(out, 'segmentation_upsample_128.onnx'), 128, 128, 'activation_10', 1, upsample=2)
    segmentation(os.path.join(out, 'segmentation_downsample_256.onnx'), 256, 256, 'activation_10', 1, downsample=2)
    segmentation(os.path.join(out, 'segmentation_unbounded_256x256.onnx'), 256, 256, 'activation_10', 1,
                 unbounded=True)
    segmentation(os.path.join(out, 'misfit_segmentation_three_channels.onnx'), 256, 256, 'activation_10', 3)
    segmentation(os.path.join(out, 'misfit_segmentation_rgba_input.onnx'), 256, 256, 'activation_10', 1,
                 in_channels=4)
    element_types(os.path.join(out, 'element_types.onnx'))
    session_fails(os.path.join(out, 'session_fails.onnx'))
    misfits(out)
    for name in sorted(os.listdir(out)):
        if name.endswith('.onnx'):
            print('%-28s %6d bytes' % (name, os.path.getsize(os.path.join(out, name))))


if __name__ == '__main__':
    main()
